// Program texts the compiler must refuse, one per LOG_TEXT_CASE; case 0 is the same done right.
#include "output_log.hpp"

namespace zentrivox {

void write(OutputLog& log) {
#if LOG_TEXT_CASE == 0
    logLine(log, "Tensão %s (%d): %g"_cp, "1", 1, 2.5);
    logLine(log, "100%% de %s", std::string("x"));
#elif LOG_TEXT_CASE == 1  // a text where a number belongs
    logLine(log, "Corrente jx: %d"_cp, "1");
#elif LOG_TEXT_CASE == 2  // an argument too few
    logLine(log, "%s %s", "1");
#elif LOG_TEXT_CASE == 3  // an argument too many
    logLine(log, "Sistema singular"_cp, 1);
#elif LOG_TEXT_CASE == 4  // a conversion the formatter lacks
    logLine(log, "%x", 1);
#elif LOG_TEXT_CASE == 5  // a character Windows-1252 lacks
    logLine(log, "Saída → entrada"_cp);
#elif LOG_TEXT_CASE == 6  // a format made at run time
    const char* format = "%d";
    logLine(log, format, 1);
#endif
}

}  // namespace zentrivox
