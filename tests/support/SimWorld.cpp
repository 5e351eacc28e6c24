/*
 * Ties the simulated core's shared state to one object's lifetime: the constructor resets it,
 * loads the world and creates a handle; the destructor destroys the handle, resets again and
 * checks for refusals. The static methods read that shared state, the others this handle's part.
 */
#include "SimWorld.h"

#include "OverlapCheck.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <vector>

SimWorld::SimWorld(const QString &worldJson)
{
    zorvsim_reset();
    if (!worldJson.isEmpty() && zorvsim_load_world(worldJson.toUtf8().constData()) != 0)
        qFatal("SimWorld: the world text does not parse: %s", qPrintable(worldJson));
    libzorv_create(&m_handle);
    // Keeps the handle's creation out of the trace that tests read.
    zorvsim_clear_trace();
}

SimWorld::~SimWorld()
{
    libzorv_destroy(&m_handle);
    zorvsim_reset();
    OverlapCheck::afterTest();
}

int SimWorld::handleId() const
{
    return zorvsim_handle_id(m_handle);
}

QString SimWorld::settingsJson() const
{
    // The first call is made for the size it returns, the second for the text. A size of 0 still
    // gives a buffer of two zeroed elements.
    wchar_t probe[1] = {L'\0'};
    const int size = libzorv_get_settings(m_handle, probe, 1);
    std::vector<wchar_t> buffer(static_cast<size_t>(qMax(size, 1)) + 1, L'\0');
    libzorv_get_settings(m_handle, buffer.data(), static_cast<int>(buffer.size()));
    return QString::fromWCharArray(buffer.data());
}

QString SimWorld::setting(const QString &key) const
{
    const QJsonObject object = QJsonDocument::fromJson(settingsJson().toUtf8()).object();
    const QJsonValue value = object.value(key);
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Meant for whole numbers: toInt() gives 0 for a fraction. A missing key, null, array or
    // object falls through to the null string.
    if (value.isDouble())
        return QString::number(value.toInt());
    return QString();
}

QStringList SimWorld::trace()
{
    return QString::fromUtf8(zorvsim_trace()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList SimWorld::calls(const QString &function) const
{
    // For handle 3 and function f the prefix is "3 f(": the space keeps out handle 31, the
    // parenthesis longer names that begin with f.
    QString prefix = QString::number(handleId()) + QLatin1Char(' ') + function;
    if (!function.isEmpty())
        prefix += QLatin1Char('(');
    QStringList result;
    for (const QString &line : trace()) {
        if (line.startsWith(prefix))
            result << line;
    }
    return result;
}

void SimWorld::clearTrace()
{
    zorvsim_clear_trace();
}

int SimWorld::openConnections()
{
    return zorvsim_open_connections();
}

QString SimWorld::world()
{
    return QString::fromUtf8(zorvsim_world());
}
