// How an analysis, or one of its phases, ended.
#pragma once

namespace zentrivox {

enum class AnalysisStatus {
    completed,           // a phase: go on to the next; the run: the report is complete
    elementLimit,        // more than 500 elements: the analysis ends, the program goes on
    singularSystem,      // "Sistema singular": the analysis ends, the program goes on
    fatalNetlistError,   // the front end must end the program with exit status 1
    floatingPointFault,  // the analysis stopped at a faulting operation
    readError,           // the netlist could not be read to its end: no report, the program goes on
};

}  // namespace zentrivox
