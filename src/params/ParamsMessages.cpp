#include "ParamsMessages.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ParamsMessages", text);
}

} // namespace

QMessageBox::StandardButton showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

ListText listText(const QStringList &lines)
{
    QStringList shown = lines.mid(0, kListLinesShown);
    const int more = lines.size() - shown.size();
    if (more <= 0)
        return {shown.join(QLatin1Char('\n')), QString()};
    shown << tr("... и ещё %1 (весь список — в подробностях)").arg(more);
    return {shown.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n'))};
}

QMessageBox::StandardButton showListMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                            const QString &intro, const QStringList &lines, const QString &outro)
{
    const ListText list = listText(lines);
    QString text = intro + QLatin1Char('\n') + list.shown;
    if (!outro.isEmpty())
        text += QStringLiteral("\n\n") + outro;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(list.details);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

RussianPlural russianPlural(int n)
{
    const int lastTwo = qAbs(n) % 100;
    const int last = lastTwo % 10;
    if (last == 1 && lastTwo != 11)
        return RussianPlural::One;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return RussianPlural::Few;
    return RussianPlural::Many;
}
