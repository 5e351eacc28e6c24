// One node of the device parameter tree: the root, a section or a parameter with its value.
#pragma once

#include <zorv10/libzorv10.h>

#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

enum class ParamType { Int = 0, String = 1, List = 2, Bool = 3, Cliche = 4, Color = 5 };

enum ParamRole {
    ValueRole = Qt::UserRole,
    TypeRole,
    MinRole,
    MaxRole,
    ListValuesRole,
    ListKeyRole,
    MaskRole,
    ValidatorRole,
    CanDoubleWidthRole,
    CanPictureRole,
    CanLineFeedRole,
    InitialValueRole,
    CanAlignmentRole,
    CanFontRole,
    ColorValueRole
};

namespace Json {
class Value;
}

using ListChoices = QVector<QPair<int, QString>>;

// What one read of a parameter brought from the device; made by ParamsModelItem::fetch, which
// touches no item and so may run on any thread.
struct DeviceRead {
    bool refused = false; // the device refused the read (or it could not be done, see failure)
    QString failure;      // why a read could not be done, in Russian; empty for a plain refusal
    QVariant value;       // ValueRole; for a list, its key
    std::exception_ptr error; // what made the read impossible, for callers that report it
};

// The choices of a list parameter, from its "values" array or that array's JSON text, in order.
ListChoices listChoices(const Json::Value &values);
ListChoices parseListChoices(const QString &json);

class ParamsModelItem
{
public:
    ParamsModelItem(int number, const QString &name, bool isParameter, ParamsModelItem *parent);
    ~ParamsModelItem();

    ParamsModelItem(const ParamsModelItem &) = delete;
    ParamsModelItem &operator=(const ParamsModelItem &) = delete;

    ParamsModelItem *child(int row) const;
    int childCount() const;
    int row() const;
    void appendChild(ParamsModelItem *child);
    void removeChild(int row);

    QVariant data(int role) const;
    void setData(int role, const QVariant &value);
    // Whether value is the one read from the device (numbers of any integer kind by value);
    // role ListKeyRole compares a list's key, any other role the value.
    bool isInitialValue(const QVariant &value, int role = ValueRole) const;

    // Whether the value is still to be asked of the device.
    bool needsRead() const { return !m_loaded && !m_readFailed && m_number >= 0; }
    // The device calls of one read of a parameter of that number and type, for a sequence of
    // the handle's executor to make; never throws.
    static DeviceRead fetch(libzorv_handle handle, int number, int type);
    // Stores what fetch brought; reading never sets changed.
    void applyRead(const DeviceRead &read);
    // Why the read could not be done, when it failed otherwise than by the device's refusal.
    QString readError() const { return m_readError; }
    // Waiting in the model's queue of reads: asked for once, read once.
    bool queued() const { return m_queued; }
    void setQueued(bool queued) { m_queued = queued; }

    // Changed since it was read and not yet committed to the device.
    bool unsavedChange() const { return m_unsaved; }
    void markSaved() { setUnsaved(false); }
    // On the root: how many parameters of the tree hold an unsaved change, kept as they change.
    int unsavedCount() const { return m_unsavedCount; }

    int type() const { return m_type; }
    int number() const { return m_number; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    ParamsModelItem *parent() const { return m_parent; }
    bool isParameter() const { return m_isParameter; }
    bool loaded() const { return m_loaded; }
    bool readFailed() const { return m_readFailed; }
    bool changed() const { return m_changed; }
    bool isLocal() const { return m_isLocal; }
    void setIsLocal(bool local) { m_isLocal = local; }
    QString onChangeWarning() const { return m_onChangeWarning; }
    void setOnChangeWarning(const QString &warning) { m_onChangeWarning = warning; }
    QMap<int, QString> listValues() const { return m_listValues; }
    // ListValuesRole as the mapping's own array, taken over from the parsed mapping: its text
    // is written only when asked for, and a read takes the choices without parsing text again.
    void setListValues(Json::Value &&values);

private:
    QVariant stored(int role) const;
    void store(int role, const QVariant &value);
    void applyListKey(unsigned key);
    void setUnsaved(bool unsaved);

    // What the view asks of every row first, together.
    QVector<ParamsModelItem *> m_children;
    ParamsModelItem *m_parent;
    int m_row = 0;
    int m_type = 0; // TypeRole as a number, asked for on every paint and flag query
    int m_number;
    bool m_isParameter;
    bool m_loaded = false;
    bool m_readFailed = false;
    bool m_changed = false;
    bool m_isLocal = false;
    bool m_unsaved = false;
    bool m_queued = false;
    int m_unsavedCount = 0;
    int m_initialListKey = 0;
    // A parameter holds a handful of roles: a flat list beats a map in size and speed.
    std::vector<std::pair<int, QVariant>> m_values;
    QString m_name;
    QString m_onChangeWarning;
    QString m_readError;
    QMap<int, QString> m_listValues;
    std::unique_ptr<Json::Value> m_listJson; // ListValuesRole until it is set as text
};
