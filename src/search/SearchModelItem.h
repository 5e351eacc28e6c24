// The rows of the device search: one channel each, with its check box and progress.
#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QString>

class SearchModelItem
{
    Q_DECLARE_TR_FUNCTIONS(SearchModelItem)

public:
    enum Kind { Usb = 0, Serial = 1, Tcp = 2 };

    virtual ~SearchModelItem() = default;

    virtual QString name() const = 0;
    // The search round in which this row is probed.
    virtual int stage() const = 0;
    // The settings that select this channel, handed to the row's search routine.
    virtual QMap<QString, QString> searchSettings() const = 0;
    // What the probe now running is aimed at.
    virtual QString target() const = 0;
    // How long this row's chain of probes is expected to be, in probes of one model: rounds
    // start their longest chains first.
    virtual int expectedProbes() const = 0;

    int kind() const { return m_kind; }
    QString statusText() const;
    // Back to the state before a search; checked stays.
    void reset();

    QMap<QString, QString> settings;
    // The row's routine of this search began; one that ends without beginning was stopped
    // while it waited for a thread.
    bool started = false;
    bool found = false;
    bool finished = false;
    bool checked = true;
    QString comment;
    // Why the channel was given up, shown after "Не найдено!"; empty when nothing answered.
    QString failure;

protected:
    explicit SearchModelItem(Kind kind) : m_kind(kind) {}

private:
    const int m_kind;
};

// A serial port or USB row: the speed being tried is named by the "BaudRate" list.
class LineSearchModelItem : public SearchModelItem
{
public:
    QString target() const override;
    // Every speed may be tried.
    int expectedProbes() const override;

protected:
    LineSearchModelItem(Kind kind, const QString &key, const QString &description,
                        const QMap<QString, QString> &baudRates);

    const QString m_key;
    const QString m_description;

private:
    const QMap<QString, QString> m_baudRates;
};

class ComSearchModelItem : public LineSearchModelItem
{
public:
    ComSearchModelItem(const QString &key, const QString &description, const QMap<QString, QString> &baudRates);

    QString name() const override;
    int stage() const override;
    QMap<QString, QString> searchSettings() const override;
};

class UsbSearchModelItem : public LineSearchModelItem
{
    Q_DECLARE_TR_FUNCTIONS(UsbSearchModelItem)

public:
    UsbSearchModelItem(const QString &key, const QString &description, const QMap<QString, QString> &baudRates);

    QString name() const override;
    int stage() const override;
    QMap<QString, QString> searchSettings() const override;

private:
    bool isAuto() const;
};

class TcpSearchModelItem : public SearchModelItem
{
    Q_DECLARE_TR_FUNCTIONS(TcpSearchModelItem)

public:
    TcpSearchModelItem();

    QString name() const override;
    int stage() const override;
    QMap<QString, QString> searchSettings() const override;
    QString target() const override;
    // Its probes wait for the network scan: started after the serial ports and USB rows.
    int expectedProbes() const override;
};
