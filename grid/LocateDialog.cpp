/*
 * Runs one shared, lazily created locate dialog that searches a grid dataset for a record whose
 * display text in a chosen field matches a typed value. run() binds the dataset and shows the
 * dialog modally. Choosing a field reveals the value editor with an input mask converted from the
 * field's edit mask, and the find buttons or OK walk the dataset record by record until one
 * matches. Each hit is announced through the located signal, so the caller can move its grid to
 * the found cell. The dataset's controls are disabled while it is walked and re-enabled by a scope
 * guard.
 */
#include "grid/LocateDialog.h"

#include "grid/GridDataset.h"
#include "grid/GridScopeGuard.h"
#include "grid/GridToolBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>

namespace {

// A guarded pointer, so instance() builds a new dialog if the old one was deleted.
QPointer<LocateDialog>& theLocate() {
    static QPointer<LocateDialog> dialog;
    return dialog;
}

// Runs as a Qt post routine when the application object is destroyed; deleting through data() does
// nothing if the dialog is already gone.
void freeLocate() {
    delete theLocate().data();
}

/// Splits "mask;keep;blank" at its unescaped semicolons.
QStringList maskSections(const QString& editMask) {
    // A backslash and the character after it stay together in the current section, so an escaped
    // ';' does not split: "a\;b;0;_" gives "a\;b", "0" and "_".
    QStringList sections{QString()};
    for (int i = 0; i < editMask.size(); ++i) {
        const QChar c = editMask[i];
        if (c == u'\\' && i + 1 < editMask.size()) {
            sections.last() += c;
            sections.last() += editMask[++i];
        } else if (c == u';') {
            sections.append(QString());
        } else {
            sections.last() += c;
        }
    }
    return sections;
}

} // namespace

// An exact match compares case-sensitively; otherwise a case-insensitive prefix is enough, so "ab"
// finds "Abc", and an empty value matches every text.
bool locateMatches(const QString& text, const QString& value, bool exact) {
    if (exact) return text == value;
    return text.startsWith(value, Qt::CaseInsensitive);
}

// Only the first section is converted, and the third supplies the blank character ('_' when it is
// absent); the second is not used. Tracing "!99/99;1;_": '!' is dropped, each '9' becomes '0', and
// '/' is not special in Qt and stays, giving "00/00;_".
QString inputMaskOf(const QString& editMask) {
    if (editMask.isEmpty()) return QString();
    const QStringList sections = maskSections(editMask);
    const QString& mask = sections.first();
    const QString qtMeta = QStringLiteral("AaNnXx90DdHhBb#><![]{}\\;");
    QString result;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // Each mask letter maps to a Qt mask character; any character that is not a mask letter is
        // copied as a literal.
        switch (c.unicode()) {
        case u'!':
            break; // leading blanks: Qt keeps the text as typed
        case u'L':
            result += u'A';
            break;
        case u'l':
            result += u'a';
            break;
        case u'A':
            result += u'N';
            break;
        case u'a':
            result += u'n';
            break;
        case u'C':
            result += u'X';
            break;
        case u'c':
            result += u'x';
            break;
        case u'0':
            result += u'9';
            break;
        case u'9':
            result += u'0';
            break;
        case u'#':
            result += u'#';
            break;
        case u'_':
            result += u' ';
            break;
        case u'>':
            result += u'>';
            break;
        case u'<':
            // A "<>" pair becomes Qt's '!', which switches case conversion off; a lone '<' stays
            // as lowercase conversion.
            if (i + 1 < mask.size() && mask[i + 1] == u'>') {
                result += u'!';
                ++i;
            } else {
                result += u'<';
            }
            break;
        // An escaped character is kept as a literal, with a backslash added only when Qt would
        // otherwise read it as a mask character; a trailing lone backslash is dropped.
        case u'\\':
            if (i + 1 < mask.size()) {
                const QChar literal = mask[++i];
                if (qtMeta.contains(literal)) result += u'\\';
                result += literal;
            }
            break;
        default:
            // Plain characters that Qt treats as mask characters, such as 'N', get a backslash so
            // they stay literal.
            if (qtMeta.contains(c)) result += u'\\';
            result += c;
        }
    }
    const QChar blank = sections.size() > 2 && !sections[2].isEmpty() ? sections[2][0] : QChar(u'_');
    return result + u';' + blank;
}

// The dialog has no parent; its deletion is registered with qAddPostRoutine once per creation.
LocateDialog& LocateDialog::instance() {
    if (!theLocate()) {
        theLocate() = new LocateDialog();
        qAddPostRoutine(freeLocate);
    }
    return *theLocate();
}

LocateDialog::LocateDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("fLocate"));
    setWindowTitle(QStringLiteral("Iskanje"));
    setFixedSize(300, 169);
    setFont(QFont(QStringLiteral("Arial CE"), 8));
    setAutoFillBackground(true);
    QPalette shade = palette();
    // The dialog background takes the active highlight colour.
    shade.setColor(QPalette::Window, shade.color(QPalette::Active, QPalette::Highlight));
    setPalette(shade);

    auto* fieldsLabel = new QLabel(QStringLiteral("Iskanje po"), this);
    cbFields = new QComboBox(this);
    cbFields->setObjectName(QStringLiteral("cbFields"));
    cbFields->setEditable(false);
    auto* valueLabel = new QLabel(QStringLiteral("Iskana vrednost"), this);
    meValue = new QLineEdit(this);
    meValue->setObjectName(QStringLiteral("meValue"));
    cbExact = new QCheckBox(QStringLiteral("Išči točno vrednost"), this);
    cbExact->setObjectName(QStringLiteral("cbExact"));
    btnFindFirst = new QPushButton(QStringLiteral("1"), this);
    btnFindFirst->setObjectName(QStringLiteral("btnFindFirst"));
    btnFindFirst->setToolTip(QStringLiteral("Poišči prvo vrstico z iskano vrednostjo"));
    btnFindFirst->setAccessibleName(QStringLiteral("Poišči prvo"));
    btnFindNext = new QPushButton(QStringLiteral("..."), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindNext->setToolTip(QStringLiteral("Poišči naslednjo vrstico z iskano vrednostjo"));
    btnFindNext->setAccessibleName(QStringLiteral("Poišči naslednjo"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    cbFields->setAccessibleName(QStringLiteral("Iskanje po"));
    meValue->setAccessibleName(QStringLiteral("Iskana vrednost"));
    // The find buttons are not auto-default, so Enter in the value field presses OK.
    for (QPushButton* b : {btnFindFirst, btnFindNext}) {
        b->setAutoDefault(false);
        b->setFixedWidth(32);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFindFirst);
    buttons->addWidget(btnFindNext);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fieldsLabel);
    layout->addWidget(cbFields);
    layout->addWidget(valueLabel);
    layout->addWidget(meValue);
    layout->addWidget(cbExact);
    layout->addLayout(buttons);

    connect(cbFields, &QComboBox::activated, this, [this] { cbFieldsChange(); });
    // textEdited fires only when the user types, not on setInputMask() or clear(), so the find
    // buttons stay disabled until a value is entered.
    connect(meValue, &QLineEdit::textEdited, this, [this] {
        btnFindFirst->setEnabled(true);
        btnFindNext->setEnabled(true);
    });
    connect(btnFindFirst, &QPushButton::clicked, this, [this] { findClicked(true); });
    connect(btnFindNext, &QPushButton::clicked, this, [this] { findClicked(false); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    // The value editor stays hidden, and the checkbox and find buttons stay disabled, until a
    // field is chosen.
    meValue->hide();
    cbExact->setEnabled(false);
    btnFindFirst->setEnabled(false);
    btnFindNext->setEnabled(false);
}

void LocateDialog::prepare(GridDataset* dataSource) {
    // Reopening on the same dataset keeps the chosen field and the typed value; a different or
    // null dataset resets everything.
    if (dataSource_ == dataSource && dataSource) return;
    dataSource_ = dataSource;
    meValue->hide();
    meValue->setInputMask(QString());
    meValue->clear();
    cbExact->setEnabled(false);
    btnFindFirst->setEnabled(false);
    btnFindNext->setEnabled(false);
    cbFields->clear();
    // Items are added in fields() order because the combo's current index is later passed to
    // field().
    if (dataSource)
        for (const GridField* field : dataSource->fields())
            cbFields->addItem(field->displayLabel());
    // Index -1 leaves no field chosen, so accept() and find() see no field until the user picks
    // one.
    cbFields->setCurrentIndex(-1);
}

bool LocateDialog::run(GridDataset* dataSource) {
    prepare(dataSource);
    return exec() == QDialog::Accepted;
}

void LocateDialog::accept() {
    GridDataset* ds = dataSource_;
    const GridField* field = ds ? ds->field(cbFields->currentIndex()) : nullptr;
    // A value counts only when a field is chosen, the editor is shown and its text is not blank.
    const bool typed = field && meValue->isVisible() && !meValue->displayText().trimmed().isEmpty();
    // When the current record already matches, OK closes without moving; otherwise the search
    // restarts from the first record.
    if (typed && !(ds->recNo() >= 0 && !ds->eof() &&
                   locateMatches(ds->displayText(*field), meValue->text(), cbExact->isChecked()))) {
        try {
            const QString message = find(true);
            // When nothing is found, the message is shown and the dialog stays open for another
            // try; errors such as an incomplete mask also keep it open.
            if (!message.isEmpty()) {
                QMessageBox::information(this, windowTitle(), message);
                return;
            }
            Q_EMIT located(field);
        } catch (const std::exception& error) {
            GridToolBar::reportError(error);
            return;
        }
    }
    QDialog::accept();
}

void LocateDialog::cbFieldsChange() {
    // The previous field's mask and value are dropped first; a chosen field then reveals and
    // enables the editor with its own mask, and the find buttons wait for typing.
    meValue->setInputMask(QString());
    meValue->clear();
    const GridField* field = dataSource_ ? dataSource_->field(cbFields->currentIndex()) : nullptr;
    if (!field) return;
    meValue->show();
    meValue->setEnabled(true);
    cbExact->setEnabled(true);
    meValue->setInputMask(inputMaskOf(field->editMask()));
    btnFindFirst->setEnabled(false);
    btnFindNext->setEnabled(false);
}

QString LocateDialog::find(bool fromFirst) {
    GridDataset* ds = dataSource_;
    const GridField* field = ds ? ds->field(cbFields->currentIndex()) : nullptr;
    if (!field) return QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GridScopeGuard restoreCursor([] { QApplication::restoreOverrideCursor(); });
    // The mask check comes before the dataset is touched, so the thrown error leaves the record
    // where it was, and the guard restores the cursor.
    if (!meValue->hasAcceptableInput())
        throw LocateMaskError("Invalid input value. Use escape key to abandon changes");
    const QString value = meValue->text();
    const bool exact = cbExact->isChecked();

    ds->disableControls();
    GridScopeGuard enable([ds] { ds->enableControls(); });
    // Find next steps past the current record first, so repeating it moves from one hit to the
    // next; at eof it stays there and finds nothing.
    if (fromFirst)
        ds->first();
    else if (!ds->eof())
        ds->next();
    for (; !ds->eof(); ds->next())
        if (locateMatches(ds->displayText(*field), value, exact)) return QString();
    // When nothing matches, the dataset is left at eof; for the value "ab" without exact matching
    // the message reads Ne najdem "ab...".
    return QStringLiteral("Ne najdem \"") + value + (exact ? QString() : QStringLiteral("...")) + u'"';
}

// The dialog stays open after a find, and each hit emits located so the grid follows the found
// record.
void LocateDialog::findClicked(bool fromFirst) {
    try {
        const QString message = find(fromFirst);
        if (!message.isEmpty()) QMessageBox::information(this, windowTitle(), message);
        else if (dataSource_) Q_EMIT located(dataSource_->field(cbFields->currentIndex()));
    } catch (const std::exception& error) {
        GridToolBar::reportError(error);
    }
}
