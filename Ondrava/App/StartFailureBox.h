#pragma once

#include <QString>

#include <memory>

class QMessageBox;

// The box that says why the program cannot start (its record store would not open), with
// SQLite's own text behind the details button. Qt's texts on it (that button, OK) are in the
// interface language: the window that installs Qt's catalogues never came.
std::unique_ptr<QMessageBox> startFailureBox(const QString &error, const QString &detail);
