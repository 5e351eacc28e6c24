#include "QtRussianTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QtRussianTranslation::QtRussianTranslation()
{
    if (m_translator.load(QStringLiteral("qtbase_ru"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        m_installed = QCoreApplication::installTranslator(&m_translator);
}

QtRussianTranslation::~QtRussianTranslation()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}
