// The JSON object of an analysis, built with nlohmann-json in the order a reader expects.
#include "json_view.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace zentrivox {
namespace {

using Json = nlohmann::ordered_json;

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

Json steps(const AnalysisRecord& record) {
    Json array = Json::array();
    for (const EliminationStep& step : record.steps) {
        Json object = stepHead(step);
        object["pivot"] = number(step.pivot);
        putSystem(object, step.after.size,
                  [&](int r, int c) { return number(step.after.at(r, c)); });
        array.push_back(std::move(object));
    }
    return array;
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
    object["steps"] = steps(record);
    object["solution"] = solution(record, exact);
    object["diagnosis"] = diagnosis(record);
    if (options.exact)
        object["exact"] = record.exact ? exactAnalysis(record, *record.exact) : Json(nullptr);
    return dump(object);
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
