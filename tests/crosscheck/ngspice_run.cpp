// ngspice decks of random circuits, batch runs, and the binary raw file's operating point.
#include "ngspice_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace zentrivox::crosscheck {
namespace {

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lowerCase(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The header is text up to "Binary:\n"; then one double per variable for the single point.
bool readOperatingPoint(const std::string& raw, std::map<std::string, double>& values) {
    const std::string marker = "Binary:\n";
    const std::size_t dataStart = raw.find(marker);
    if (dataStart == std::string::npos) return false;
    std::istringstream header(raw.substr(0, dataStart));
    std::string line;
    int variables = -1, points = -1;
    std::vector<std::string> names;
    bool inVariables = false;
    while (std::getline(header, line)) {
        if (line.rfind("No. Variables:", 0) == 0) {
            variables = std::atoi(line.c_str() + 14);
        } else if (line.rfind("No. Points:", 0) == 0) {
            points = std::atoi(line.c_str() + 11);
        } else if (line.rfind("Flags:", 0) == 0) {
            if (line.find("complex") != std::string::npos) return false;
        } else if (line == "Variables:") {
            inVariables = true;
        } else if (inVariables && !line.empty() && line[0] == '\t') {
            std::istringstream fields(line);
            int index = 0;
            std::string name;
            fields >> index >> name;
            names.push_back(lowerCase(name));
        }
    }
    const std::size_t first = dataStart + marker.size();
    if (points != 1 || variables <= 0 || static_cast<int>(names.size()) != variables ||
        raw.size() < first + names.size() * sizeof(double))
        return false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        double v;
        std::memcpy(&v, raw.data() + first + i * sizeof(double), sizeof v);
        values[names[i]] = v;
    }
    return true;
}

pid_t start(const std::string& program, const std::filesystem::path& deck,
            const std::filesystem::path& raw, const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const std::string rawPath = raw.string(), deckPath = deck.string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()),
                            const_cast<char*>("-b"),
                            const_cast<char*>("-r"),
                            const_cast<char*>(rawPath.c_str()),
                            const_cast<char*>(deckPath.c_str()),
                            nullptr};
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

}  // namespace

std::string ngspiceNode(int index) {
    return index == 0 ? "0" : "n" + std::to_string(index);
}

std::string ngspiceSenseSource(int index) {
    return "vs" + std::to_string(index);
}

std::string ngspiceDeck(const RandomCircuit& circuit) {
    std::string deck = "* seed " + std::to_string(circuit.seed) + "\n";
    char line[256];
    for (std::size_t i = 0; i < circuit.elements.size(); ++i) {
        const CircuitElement& e = circuit.elements[i];
        const int n = static_cast<int>(i);
        const std::string a = ngspiceNode(e.nodes[0]), b = ngspiceNode(e.nodes[1]);
        const std::string c = ngspiceNode(e.nodes[2]), d = ngspiceNode(e.nodes[3]);
        const std::string sense = ngspiceSenseSource(n);
        switch (e.kind) {
            case 'R':
            case 'I':
            case 'V':
                std::snprintf(line, sizeof line, "%c%d %s %s %.12g\n", e.kind, n, a.c_str(),
                              b.c_str(), e.value);
                break;
            case 'G':
            case 'E':
                std::snprintf(line, sizeof line, "%c%d %s %s %s %s %.12g\n", e.kind, n, a.c_str(),
                              b.c_str(), c.c_str(), d.c_str(), e.value);
                break;
            case 'F':
            case 'H':
                std::snprintf(line, sizeof line, "%s %s %s 0\n%c%d %s %s %s %.12g\n", sense.c_str(),
                              c.c_str(), d.c_str(), e.kind, n, a.c_str(), b.c_str(), sense.c_str(),
                              e.value);
                break;
            case 'O':
                std::snprintf(line, sizeof line,
                              "%s %s %s 0\nfin%d %s %s %s -1\nfout%d %s %s %s 1\n", sense.c_str(),
                              c.c_str(), d.c_str(), n, c.c_str(), d.c_str(), sense.c_str(), n,
                              b.c_str(), a.c_str(), sense.c_str());
                break;
            default:
                throw std::logic_error("unknown element kind");
        }
        deck += line;
    }
    // Strict partial pivoting: the default threshold pivoting loses digits that the comparison
    // needs on the worse-conditioned random circuits.
    deck += ".options reltol=1e-12 abstol=1e-18 vntol=1e-15 pivrel=1\n.op\n.end\n";
    return deck;
}

std::vector<NgspiceRun> runNgspice(const std::string& program,
                                   const std::vector<std::string>& decks, int parallel) {
    std::string pattern = (std::filesystem::temp_directory_path() / "crosscheck.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
    const std::filesystem::path dir = pattern;
    auto path = [&](std::size_t i, const char* extension) {
        return dir / ("c" + std::to_string(i) + extension);
    };

    std::vector<NgspiceRun> runs(decks.size());
    std::map<pid_t, std::size_t> running;
    auto reapOne = [&] {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        const auto it = running.find(pid);
        if (it == running.end()) return;
        NgspiceRun& run = runs[it->second];
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = readWholeFile(path(it->second, ".out"));
        run.solved = readOperatingPoint(readWholeFile(path(it->second, ".raw")), run.values);
        running.erase(it);
    };
    for (std::size_t i = 0; i < decks.size(); ++i) {
        std::ofstream(path(i, ".cir"), std::ios::binary) << decks[i];
        while (static_cast<int>(running.size()) >= std::max(parallel, 1))
            reapOne();
        const pid_t pid = start(program, path(i, ".cir"), path(i, ".raw"), path(i, ".out"));
        if (pid < 0) continue;  // started stays false
        runs[i].started = true;
        running[pid] = i;
    }
    while (!running.empty())
        reapOne();
    std::filesystem::remove_all(dir);
    return runs;
}

}  // namespace zentrivox::crosscheck
