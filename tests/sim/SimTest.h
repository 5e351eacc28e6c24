// Small helpers of the simulated driver core's own tests: handles, texts and JSON read back.
#pragma once

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace simtest {

// A handle for one test, destroyed with it.
class Handle {
public:
    // A handle that could not be created stays null, and the destructor then leaves it alone. The
    // conversion below lends the handle to library calls without giving up ownership; address() is
    // for calls that take a pointer to it.
    Handle() { libzorv_create(&h_); }
    ~Handle()
    {
        if (h_)
            libzorv_destroy(&h_);
    }
    // A copy would make two owners, and the second destructor would destroy the same handle again.
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    operator libzorv_handle() const { return h_; }
    libzorv_handle *address() { return &h_; }

private:
    libzorv_handle h_ = nullptr;
};

inline std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

// A text result read whole: asks for the size first, then reads with exactly that size.
template <class Read>
QString readWhole(Read read)
{
    // The size includes the closing zero: "abcde" needs 6. Zero or a negative result gives an
    // empty string, so a failed read looks like an empty text.
    const int needed = read(nullptr, 0);
    if (needed <= 0)
        return QString();
    std::vector<wchar_t> buffer(static_cast<size_t>(needed), L'\0');
    read(buffer.data(), needed);
    return QString::fromWCharArray(buffer.data());
}

inline QString paramText(libzorv_handle h, int number)
{
    return readWhole([h, number](wchar_t *b, int s) { return libzorv_get_param_str(h, number, b, s); });
}

inline QString errorText(libzorv_handle h)
{
    return readWhole([h](wchar_t *b, int s) { return libzorv_error_description(h, b, s); });
}

inline QJsonObject settings(libzorv_handle h)
{
    const QString text = readWhole([h](wchar_t *b, int s) { return libzorv_get_settings(h, b, s); });
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

inline int setSettings(libzorv_handle h, const QJsonObject &values)
{
    const std::wstring text = wide(QString::fromUtf8(QJsonDocument(values).toJson()));
    return libzorv_set_settings(h, text.c_str());
}

inline int setSettingsText(libzorv_handle h, const QString &text)
{
    return libzorv_set_settings(h, wide(text).c_str());
}

inline QString mapping(libzorv_handle h, const QString &name)
{
    // The name goes in through one parameter and the answer comes back in another, so both stay
    // set on the handle afterwards. A failed call also gives an empty string.
    libzorv_set_param_str(h, 65652, wide(name).c_str());
    if (libzorv_util_mapping(h) < 0)
        return QString();
    return paramText(h, 65653);
}

inline QJsonObject world()
{
    // Parses the simulator's state anew at each call, so an object kept from before does not
    // follow later changes.
    return QJsonDocument::fromJson(QByteArray(zorvsim_world())).object();
}

inline QJsonObject device(int index)
{
    // An index outside the list gives an empty object.
    return world().value("devices").toArray().at(index).toObject();
}

inline bool loadWorld(const QByteArray &json)
{
    return zorvsim_load_world(json.constData()) == 0;
}

inline QStringList traceLines()
{
    return QString::fromUtf8(zorvsim_trace()).split('\n', Qt::SkipEmptyParts);
}

} // namespace simtest
