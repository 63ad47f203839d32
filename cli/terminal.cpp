// zentrivox-cli: the analyses of the desktop program, for scripts, grading and headless machines.
#include "terminal.hpp"

#include <memory>

#include "analysis.hpp"
#include "text_encoding.hpp"

namespace zentrivox::cli {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

const char* const kUsage =
    "uso: zentrivox-cli [--no-stamps] [--encoding=utf-8|windows-1252] NETLIST...\n"
    "     zentrivox-cli --help | --version\n"
    "\n"
    "Analisa cada NETLIST, em ordem, e escreve o relatório na saída padrão.\n"
    "\"-\" é a entrada padrão.\n"
    "\n"
    "  --no-stamps              não mostra o sistema após cada estampa nem o resolvido\n"
    "  --encoding=utf-8         saída em UTF-8 (o padrão)\n"
    "  --encoding=windows-1252  saída com os bytes do relatório, em Windows-1252\n"
    "  --help                   mostra este texto\n"
    "  --version                mostra a versão\n"
    "\n"
    "Estados de saída: 0 todas as análises completas; 1 erro fatal no netlist;\n"
    "2 uso incorreto ou arquivo que não pôde ser aberto; 3 análise interrompida\n"
    "(limite de elementos, sistema singular ou erro de ponto flutuante).\n";

std::variant<Options, std::string> parseArguments(const std::vector<std::string_view>& arguments) {
    Options options;
    bool onlyFiles = false;
    for (const std::string_view argument : arguments) {
        if (onlyFiles || argument == "-" || !argument.starts_with("-")) {
            options.netlists.emplace_back(argument);
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "--help" || argument == "-h") {
            options.action = Options::Action::help;
        } else if (argument == "--version") {
            options.action = Options::Action::version;
        } else if (argument == "--no-stamps") {
            options.showStamps = false;
        } else if (argument.starts_with("--encoding=")) {
            const std::string_view name = argument.substr(11);
            if (equalsIgnoringCase(name, "utf-8") || equalsIgnoringCase(name, "utf8")) {
                options.encoding = Encoding::utf8;
            } else if (equalsIgnoringCase(name, "windows-1252") ||
                       equalsIgnoringCase(name, "cp1252")) {
                options.encoding = Encoding::windows1252;
            } else {
                return "codificação desconhecida: " + std::string(name);
            }
        } else {
            return "opção desconhecida: " + std::string(argument);
        }
    }
    if (options.action == Options::Action::analyse && options.netlists.empty())
        return std::string("falta o NETLIST");
    return options;
}

TerminalLog::TerminalLog(std::FILE* out, Encoding encoding) : out_(out), encoding_(encoding) {
    buffer_.reserve(kBufferSize + 64 * 1024);
}

TerminalLog::~TerminalLog() {
    flush();
}

void TerminalLog::appendLine(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (encoding_ == Encoding::utf8) {
        appendUtf8FromWindows1252(buffer_, text);
    } else {
        buffer_.append(text);
    }
    buffer_.push_back('\n');
    if (buffer_.size() >= kBufferSize) flush();
}

void TerminalLog::flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
    std::fflush(out_);
}

ExitStatus runTerminal(const Options& options, std::FILE* out, std::FILE* err) {
    TerminalLog log(out, options.encoding);
    if (options.action == Options::Action::version) {
        logLine(log, "Vers\xE3o %s", kVersion);
        return ExitStatus::success;
    }
    // One state for every netlist, as one window analysing file after file.
    auto state = std::make_unique<AnalysisState>();
    const ShowStamps showStamps = [&options] { return options.showStamps; };
    bool unopened = false;
    bool endedEarly = false;
    for (const std::string& path : options.netlists) {
        resetForNewAnalysis(*state);
        NetlistFile file = path == "-" ? openStandardInput() : openNetlist(path.c_str());
        if (!file) {
            logLine(log, "Arquivo %s inexistente", windows1252FromUtf8(path));
            unopened = true;
            continue;
        }
        const AnalysisOutcome outcome = runAnalysis(std::move(file), *state, log, showStamps);
        switch (outcome.status) {
            case AnalysisStatus::completed:
                break;
            case AnalysisStatus::fatalNetlistError:
                log.flush();
                return ExitStatus::fatalNetlistError;
            case AnalysisStatus::floatingPointFault:
                log.flush();
                std::fprintf(err, "zentrivox-cli: %.*s.\n",
                             static_cast<int>(outcome.faultText().size()),
                             outcome.faultText().data());
                std::fflush(err);
                endedEarly = true;
                break;
            case AnalysisStatus::elementLimit:
            case AnalysisStatus::singularSystem:
                endedEarly = true;
                break;
        }
    }
    if (unopened) return ExitStatus::usage;
    return endedEarly ? ExitStatus::endedEarly : ExitStatus::success;
}

ExitStatus runCommandLine(const std::vector<std::string_view>& arguments, std::FILE* out,
                          std::FILE* err) {
    const auto parsed = parseArguments(arguments);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(err, "zentrivox-cli: %s\n%s", error->c_str(), kUsage);
        return ExitStatus::usage;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.action == Options::Action::help) {
        std::fputs(kUsage, out);
        return ExitStatus::success;
    }
    return runTerminal(options, out, err);
}

}  // namespace zentrivox::cli
