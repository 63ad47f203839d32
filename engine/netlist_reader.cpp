// The netlist format: a title line, then one element or comment per line, fields by white space.
#include "netlist_reader.hpp"

#include <cstring>

#include "netlist_file.hpp"
#include "number_format.hpp"
#include "record_filling.hpp"

namespace zentrivox {
namespace {

bool isSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// scanf's "%10s": skips white space, then takes up to 10 characters of one token.
bool scanName(const char*& text, Name& name) {
    while (isSpace(*text))
        ++text;
    if (*text == '\0') return false;
    std::size_t length = 0;
    while (*text != '\0' && !isSpace(*text) && length < kMaxNameLength)
        name[length++] = *text++;
    name[length] = '\0';
    return true;
}

// scanf's "%lg": a number at the start of the text, white space skipped.
bool scanValue(const char*& text, double& value) {
    const char* end = nullptr;
    const auto read = readValue(text, &end);
    if (!read) return false;
    value = *read;
    text = end;
    return true;
}

// The reader's buffers, kept for the life of the program and cleared before each line so that
// no field of an earlier line or file is ever used.
struct ReaderBuffers {
    LinePiece line{};
    std::array<Name, 4> nodes{};
};

ReaderBuffers& buffers() {
    static ReaderBuffers instance;
    return instance;
}

// strcmp's equality, inline: the node search compares every name with every known one, and the
// names are a few characters long, so the call would cost more than the comparison.
bool sameName(const char* a, const char* b) {
    while (*a == *b) {
        if (*a == '\0') return true;
        ++a;
        ++b;
    }
    return false;
}

char toUpper(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// How many node fields each kind has, and whether a value follows them.
struct Fields {
    int nodes;
    bool value;
};

std::optional<Fields> fieldsOf(char kind) {
    switch (kind) {
        case 'R':
        case 'I':
        case 'V':
            return Fields{2, true};
        case 'G':
        case 'E':
        case 'F':
        case 'H':
            return Fields{4, true};
        case 'O':
            return Fields{4, false};
        default:
            return std::nullopt;
    }
}

void echoElement(OutputLog& log, const Element& element, const std::array<Name, 4>& nodes,
                 Fields fields) {
    const char* name = element.name.data();
    if (fields.nodes == 2) {
        logLine(log, "%s %s %s %g", name, nodes[0].data(), nodes[1].data(), element.value);
    } else if (fields.value) {
        logLine(log, "%s %s %s %s %s %g", name, nodes[0].data(), nodes[1].data(), nodes[2].data(),
                nodes[3].data(), element.value);
    } else {
        logLine(log, "%s %s %s %s %s", name, nodes[0].data(), nodes[1].data(), nodes[2].data(),
                nodes[3].data());
    }
}

}  // namespace

std::optional<int> findOrAddNode(AnalysisState& state, OutputLog& log, const char* name) {
    // 1. Known names, ground first, in order of first appearance.
    for (int k = 0; k <= state.variableCount; ++k)
        if (sameName(state.variableNames[k].data(), name)) return k;
    // 2. The node limit.
    if (state.variableCount == kMaxVariables) {
        logLine(log, "O programa s\xF3 aceita ate %d n\xF3s", kMaxVariables);
        return std::nullopt;
    }
    // 3. A new node.
    ++state.variableCount;
    std::strncpy(state.variableNames[state.variableCount].data(), name, kMaxNameLength + 1);
    return state.variableCount;
}

AnalysisStatus readNetlist(std::FILE* file, AnalysisState& state, OutputLog& log) {
    auto& [line, nodes] = buffers();
    // 1-2. The title is never parsed; an empty file has an empty title.
    logLine(log, "Lendo netlist:");
    switch (readLinePiece(file, line)) {
        case PieceRead::piece:
            break;
        case PieceRead::endOfFile:
            line[0] = '\0';
            break;
        case PieceRead::readError:
            return AnalysisStatus::readError;
    }
    logLine(log, "Titulo: %s", line);
    if (state.record) recordTitle(*state.record, line);
    // 3. One element or comment per piece. A read error ends the reading at once, leaving errno
    // as the failed read set it for the caller.
    for (PieceRead read; (read = readLinePiece(file, line)) != PieceRead::endOfFile;) {
        if (read == PieceRead::readError) return AnalysisStatus::readError;
        if (++state.elementCount > kMaxElements) {
            logLine(log, "O programa s\xF3 aceita at\xE9 %d elementos", kMaxElements);
            return AnalysisStatus::elementLimit;
        }
        line[0] = toUpper(line[0]);
        Element& element = state.netlist[state.elementCount];
        element = Element{};
        for (Name& node : nodes)
            node[0] = '\0';

        const char* rest = line;
        if (!scanName(rest, element.name)) element.name[0] = '\0';
        // The fields start as many characters after the line's start as the name has.
        rest = line + std::strlen(element.name.data());

        const char kind = line[0];
        if (kind == '*') {
            logLine(log, "Coment\xE1rio: %s", line);
            --state.elementCount;
            continue;
        }
        const auto fields = fieldsOf(kind);
        if (!fields) {
            logLine(log, "Elemento desconhecido: %s", line);
            return AnalysisStatus::fatalNetlistError;
        }
        bool complete = true;
        for (int n = 0; n < fields->nodes && complete; ++n)
            complete = scanName(rest, nodes[n]);
        if (complete && fields->value) complete = scanValue(rest, element.value);
        if (!complete) {
            logLine(log, "Elemento incompleto: %s", line);
            return AnalysisStatus::fatalNetlistError;
        }
        echoElement(log, element, nodes, *fields);

        int* const indexes[] = {&element.a, &element.b, &element.c, &element.d};
        for (int n = 0; n < fields->nodes; ++n) {
            const auto index = findOrAddNode(state, log, nodes[n].data());
            if (!index) return AnalysisStatus::fatalNetlistError;
            *indexes[n] = *index;
        }
    }
    // 4. End of file: the caller closes it.
    return AnalysisStatus::completed;
}

}  // namespace zentrivox
