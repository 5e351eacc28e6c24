// Qt's own texts (standard buttons, file and colour dialogs, context menus) in Russian while
// a window of ours is up.
#pragma once

#include <QTranslator>

// Installs Qt's Russian catalogue for its lifetime and removes it again, so that the host's
// texts are its own once the entry point returns. A translator the host installed is never
// touched; without the catalogue on the machine, Qt's texts stay as they are.
class QtRussianTranslation
{
public:
    QtRussianTranslation();
    ~QtRussianTranslation();

    QtRussianTranslation(const QtRussianTranslation &) = delete;
    QtRussianTranslation &operator=(const QtRussianTranslation &) = delete;

    bool isInstalled() const { return m_installed; }

private:
    QTranslator m_translator;
    bool m_installed = false;
};
