#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

/// Qt's catalogue as installed. The older combined catalogue keeps the standard buttons' texts
/// (OK, Cancel, Yes, No, Save, Open) under the context of the button box, where Qt 6 asks for them
/// under the platform theme's: a text not found there is looked up in the button box's context.
class QtCatalogue : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QPlatformTheme") == 0)
            text = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        return text;
    }
};

} // namespace

bool installQtTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QtCatalogue(&app);
    for (const char* name : {"qtbase_sl", "qt_sl"}) {
        if (translator->load(QLatin1String(name), folder) && app.installTranslator(translator)) return true;
    }
    delete translator;
    return false;
}
