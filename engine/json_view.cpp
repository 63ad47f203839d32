// The JSON object of an analysis, built with nlohmann-json in the order a reader expects.
#include "json_view.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "number_format.hpp"

namespace zentrivox {
namespace {

using Json = nlohmann::ordered_json;

// Stands for the steps in the document until they are written in.
constexpr const char* kStepsPlaceholder = "\x01steps";

// A finite number as a JSON number; the others as the log writes them.
Json number(double value) {
    if (std::isfinite(value)) return value;
    return generalText(value);
}

Json text(std::string_view windows1252) {
    return utf8Text(windows1252);
}

Json optionalText(std::string_view windows1252) {
    return windows1252.empty() ? Json(nullptr) : text(windows1252);
}

Json names(const std::vector<std::string>& list) {
    Json array = Json::array();
    for (const std::string& name : list)
        array.push_back(text(name));
    return array;
}

std::string_view variableKind(VariableKind kind) {
    switch (kind) {
        case VariableKind::ground:
            return "ground";
        case VariableKind::node:
            return "voltage";
        case VariableKind::current:
            return "current";
    }
    return "";
}

// A system's cells, row by row, as "matrix" (the coefficients) and "rhs" (the last column).
template <typename Cell>
void putSystem(Json& object, int size, const Cell& cell) {
    Json matrix = Json::array(), rhs = Json::array();
    for (int r = 1; r <= size; ++r) {
        Json row = Json::array();
        for (int c = 1; c <= size; ++c)
            row.push_back(cell(r, c));
        matrix.push_back(std::move(row));
        rhs.push_back(cell(r, size + 1));
    }
    object["matrix"] = std::move(matrix);
    object["rhs"] = std::move(rhs);
}

Json labels(const std::vector<SystemLabel>& list) {
    Json array = Json::array();
    for (const SystemLabel& label : list)
        array.push_back({{"label", text(label.text)}, {"variables", label.variables}});
    return array;
}

Json elements(const AnalysisRecord& record, const ExactRecord* exact) {
    Json array = Json::array();
    for (std::size_t i = 0; i < record.elements.size(); ++i) {
        const RecordedElement& element = record.elements[i];
        Json object = {{"name", text(element.name)},
                       {"kind", std::string(1, element.kind)},
                       {"nodes", names(element.nodes)},
                       {"value", element.value ? number(*element.value) : Json(nullptr)}};
        if (exact) {
            const std::string fraction = elementValueText(record, exact, i);
            object["exact"] = fraction.empty() ? Json(nullptr) : Json(fraction);
        }
        array.push_back(std::move(object));
    }
    return array;
}

Json variables(const AnalysisRecord& record) {
    Json array = Json::array();
    for (const RecordedVariable& variable : record.variables)
        array.push_back({{"index", variable.index},
                         {"name", text(variable.name)},
                         {"kind", variableKind(variable.kind)},
                         {"row", variable.row},
                         {"column", variable.column},
                         {"element", optionalText(variable.element)}});
    return array;
}

Json contractions(const AnalysisRecord& record) {
    Json array = Json::array();
    for (const Contraction& merge : record.contractions)
        array.push_back({{"element", text(merge.element)},
                         {"map", merge.map == MapKind::row ? "row" : "column"},
                         {"first", merge.first},
                         {"second", merge.second},
                         {"valid", merge.valid}});
    return array;
}

Json stamps(const AnalysisRecord& record, const ExactRecord* exact) {
    Json array = Json::array();
    for (std::size_t s = 0; s < record.stamps.size(); ++s) {
        const StampRecord& stamp = record.stamps[s];
        const auto element = static_cast<std::size_t>(stamp.element);
        Json changes = Json::array();
        for (std::size_t k = 0; k < stamp.changes.size(); ++k) {
            const CellChange& change = stamp.changes[k];
            Json object = {{"row", change.row},
                           {"column", change.column},
                           {"before", number(change.before)},
                           {"after", number(change.after)},
                           {"contribution", number(change.contribution)}};
            if (exact && s < exact->stamps.size() && k < exact->stamps[s].size()) {
                const ExactRecord::Cell& cell = exact->stamps[s][k];
                object["exact"] = {{"before", cell.before},
                                   {"after", cell.after},
                                   {"contribution", cell.contribution}};
            }
            changes.push_back(std::move(object));
        }
        array.push_back(
            {{"element", element < record.elements.size() ? text(record.elements[element].name)
                                                          : Json(nullptr)},
             {"changes", std::move(changes)}});
    }
    return array;
}

template <typename Step>
Json stepHead(const Step& step) {
    return {{"column", step.column},     {"pivotRow", step.pivotRow},
            {"pivot", Json()},           {"exchanged", step.exchanged},
            {"singular", step.singular}, {"changedRows", step.changedRows}};
}

// The steps hold a full system each: a million numbers on the largest circuit. They are written
// straight to text (the same JSON nlohmann would write, numbers in their shortest round-trip
// form) and spliced into the document, which would otherwise spend most of its time on them.
void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += '"';
        out += generalText(value);
        out += '"';
        return;
    }
    char buffer[kMaxShortestLength];
    out.append(buffer, writeShortest(buffer, value));
}

void appendInteger(std::string& out, int value) {
    char buffer[16];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void appendSteps(std::string& out, const AnalysisRecord& record) {
    out += '[';
    for (std::size_t i = 0; i < record.steps.size(); ++i) {
        const EliminationStep& step = record.steps[i];
        if (i) out += ',';
        out += "{\"column\":";
        appendInteger(out, step.column);
        out += ",\"pivotRow\":";
        appendInteger(out, step.pivotRow);
        out += ",\"pivot\":";
        appendNumber(out, step.pivot);
        out += step.exchanged ? ",\"exchanged\":true" : ",\"exchanged\":false";
        out += step.singular ? ",\"singular\":true" : ",\"singular\":false";
        out += ",\"changedRows\":[";
        for (std::size_t k = 0; k < step.changedRows.size(); ++k) {
            if (k) out += ',';
            appendInteger(out, step.changedRows[k]);
        }
        const int n = step.after.size;
        out += "],\"matrix\":[";
        for (int r = 1; r <= n; ++r) {
            out += r > 1 ? ",[" : "[";
            for (int c = 1; c <= n; ++c) {
                if (c > 1) out += ',';
                appendNumber(out, step.after.at(r, c));
            }
            out += ']';
        }
        out += "],\"rhs\":[";
        for (int r = 1; r <= n; ++r) {
            if (r > 1) out += ',';
            appendNumber(out, step.after.at(r, n + 1));
        }
        out += "]}";
    }
    out += ']';
}

Json solution(const AnalysisRecord& record, const ExactRecord* exact) {
    Json array = Json::array();
    for (std::size_t i = 0; i < record.solution.size(); ++i) {
        const SolvedVariable& variable = record.solution[i];
        const bool computed = variable.state == SolutionState::computed;
        Json object = {{"name", text(variable.name)},
                       {"kind", variableKind(variable.kind)},
                       {"column", variable.column},
                       {"value", computed ? number(variable.value) : Json(nullptr)}};
        if (!computed) object["reason"] = "joined-to-ground";
        if (exact) {
            const std::string fraction = solutionValueText(record, exact, i);
            object["exact"] = fraction.empty() ? Json(nullptr) : Json(fraction);
        }
        array.push_back(std::move(object));
    }
    return array;
}

Json diagnosis(const AnalysisRecord& record) {
    Json array = Json::array();
    for (const Finding& finding : record.diagnosis)
        array.push_back({{"cause", finding.cause},
                         {"nodes", names(finding.nodes)},
                         {"elements", names(finding.elements)},
                         {"rows", finding.rows},
                         {"columns", finding.columns},
                         {"text", text(finding.text)}});
    return array;
}

std::string_view exactStatus(ExactRecord::Status status) {
    switch (status) {
        case ExactRecord::Status::completed:
            return "completed";
        case ExactRecord::Status::singular:
            return "singular";
        case ExactRecord::Status::notFinite:
            return "not-finite";
        case ExactRecord::Status::divisionByZero:
            return "division-by-zero";
        case ExactRecord::Status::notReached:
            return "not-reached";
    }
    return "";
}

// The exact analysis: its status, and its own steps (it may go further than the doubles).
Json exactAnalysis(const AnalysisRecord& record, const ExactRecord& exact) {
    Json object = {{"status", exactStatus(exact.status)}, {"message", optionalText(exact.message)}};
    const int n = record.equationCount;
    const auto cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1);
    if (n > 0) {
        ReplayedSystem system(record, &exact);
        for (std::size_t s = 0; s < exact.stamps.size(); ++s)
            system.apply(static_cast<int>(s));
        Json assembled = Json::object();
        putSystem(assembled, n, [&](int r, int c) { return system.at(r, c); });
        object["system"] = std::move(assembled);
    }
    Json array = Json::array();
    for (const ExactRecord::Step& step : exact.steps) {
        Json entry = stepHead(step);
        entry["pivot"] = step.pivot;
        if (step.after.size() == cells)
            putSystem(entry, n, [&](int r, int c) {
                return step
                    .after[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(n + 1) +
                           static_cast<std::size_t>(c - 1)];
            });
        array.push_back(std::move(entry));
    }
    object["steps"] = std::move(array);
    return object;
}

std::string dump(const Json& object) {
    // Replacement, not an exception, for a file name that is not UTF-8.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string_view outcomeName(AnalysisStatus status) {
    switch (status) {
        case AnalysisStatus::completed:
            return "completed";
        case AnalysisStatus::elementLimit:
            return "element-limit";
        case AnalysisStatus::singularSystem:
            return "singular-system";
        case AnalysisStatus::fatalNetlistError:
            return "fatal-netlist-error";
        case AnalysisStatus::floatingPointFault:
            return "floating-point-fault";
        case AnalysisStatus::readError:
            return "unreadable";  // read only in part: no more use than a file never opened
    }
    return "";
}

std::string renderJson(const AnalysisRecord& record, std::string_view file,
                       const ViewOptions& options) {
    const ExactRecord* exact = exactToShow(record, options);
    Json object = {{"file", std::string(file)},
                   {"title", text(record.title)},
                   {"outcome", outcomeName(record.status)},
                   {"message", optionalText(record.message)},
                   {"nodeCount", record.nodeCount},
                   {"equationCount", record.equationCount},
                   {"elements", elements(record, exact)},
                   {"variables", variables(record)},
                   {"contractions", contractions(record)}};
    Json system = {{"rows", labels(record.rows)}, {"columns", labels(record.columns)}};
    if (record.assembled.size == record.equationCount && record.equationCount > 0) {
        putSystem(system, record.assembled.size,
                  [&](int r, int c) { return number(record.assembled.at(r, c)); });
    } else {
        system["matrix"] = Json::array();
        system["rhs"] = Json::array();
    }
    object["system"] = std::move(system);
    if (options.stamps) object["stamps"] = stamps(record, exact);
    object["steps"] = kStepsPlaceholder;
    object["solution"] = solution(record, exact);
    object["diagnosis"] = diagnosis(record);
    if (options.exact)
        object["exact"] = record.exact ? exactAnalysis(record, *record.exact) : Json(nullptr);
    std::string document = dump(object);
    // A quote left unescaped is the document's own: the placeholder's key is found only here.
    const std::string placeholder = "\"steps\":\"\\u0001steps\"";
    const std::size_t at = document.find(placeholder);
    std::string steps;
    appendSteps(steps, record);
    document.replace(at + 8, placeholder.size() - 8, steps);
    return document;
}

std::string renderJsonUnreadable(std::string_view file, std::string_view message) {
    const Json object = {{"file", std::string(file)},
                         {"title", nullptr},
                         {"outcome", "unreadable"},
                         {"message", text(message)},
                         {"nodeCount", 0},
                         {"equationCount", 0},
                         {"elements", Json::array()},
                         {"variables", Json::array()},
                         {"contractions", Json::array()},
                         {"system",
                          {{"rows", Json::array()},
                           {"columns", Json::array()},
                           {"matrix", Json::array()},
                           {"rhs", Json::array()}}},
                         {"steps", Json::array()},
                         {"solution", Json::array()},
                         {"diagnosis", Json::array()}};
    return dump(object);
}

}  // namespace zentrivox
