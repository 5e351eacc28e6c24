/*
 * Ties a Russian Qt translator to the object's lifetime, installing it only when the catalogue
 * loads.
 */
#include "QtRussianTranslation.h"

#include "platform/QtCompat.h"

#include <QCoreApplication>

QtRussianTranslation::QtRussianTranslation()
{
    if (m_translator.load(QStringLiteral("qtbase_ru"), platform::qtInstallPath(QLibraryInfo::TranslationsPath)))
        m_installed = QCoreApplication::installTranslator(&m_translator);
}

QtRussianTranslation::~QtRussianTranslation()
{
    // Skipped when nothing was installed.
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}
