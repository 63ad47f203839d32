// A student's own system, pasted or typed, read and compared cell by cell with the panel's.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>
#include <vector>

namespace zentrivox::window {

// One number as a student writes it: a decimal with point or comma ("-0,001", "1e-3"), a
// fraction ("-1/1000"), or the log's "......" for zero. Empty when it is none of these.
std::optional<double> readStudentNumber(QString text);

// The system read from the text: rows of the cells as numbers.
struct EnteredSystem {
    std::vector<std::vector<double>> rows;
    QString error;  // why the text is not a system of the expected size; empty when it is
};

// Reads a system of `size` rows and size + 1 columns. One line per row; cells separated by tabs
// (a spreadsheet's copy: an empty cell is zero), by semicolons, or else by spaces. A first line
// or a first column of labels, as the panel's own headers, is skipped.
EnteredSystem readEnteredSystem(const QString& text, int size);

// Whether a cell the student wrote matches the system's: the same to three significant digits
// (a relative 0.5 %), or within 1e-9 of the largest value of its row, which covers the remainders
// of rounding that the elimination leaves where the exact value is zero.
bool matchesCell(double entered, double expected, double rowScale);

// The cells of the system (row by row, size * (size + 1)) that the student's differ from: 1
// where they differ.
std::vector<unsigned char> differingCells(const EnteredSystem& entered,
                                          const std::vector<double>& expected, int size);

}  // namespace zentrivox::window
