#pragma once

#include <QObject>
#include <QString>

class QDialog;

/// The operator's guide (docs/vodnik.md, with the pictures the program renders), opened by F1 in
/// every window of the program.
class OperatorGuide : public QObject {
    Q_OBJECT
public:
    /// Makes F1 open the guide in every window; once per process.
    static void install();
    /// The guide's file: in the folder docs/ of the program folder (TEVRA_HOME), beside the program,
    /// or in the sources it was built from; empty when there is none.
    static QString guideFile();
    /// Opens the guide (or says that it is missing) over `parent`; the window shown.
    static QDialog* open(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
