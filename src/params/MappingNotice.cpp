/*
 * Builds the one-line notice for a parameter mapping whose reading stopped early.
 * incompleteMappingNotice() joins the cause worded by reason(), the line and column when the stop
 * has them, and the parameter found by lastParameter(), with a separate wording for a tree that
 * holds no parameters.
 */
#include "MappingNotice.h"

#include "params/MappingReader.h"
#include "params/ParamsModelItem.h"
#include "params/ShownText.h"

#include <QCoreApplication>

namespace {

// A name in a line of its own: short, so that the line stays a line.
constexpr int kNoticeNameLength = 80;

QString reason(const MappingStop &stop)
{
    switch (stop.fault) {
    case MappingFault::CutOff:
        return QCoreApplication::translate("ZorvParamsDialog", "текст описания обрывается");
    case MappingFault::NumberOutOfRange:
        return QCoreApplication::translate("ZorvParamsDialog", "число %1 вне допустимого диапазона")
            .arg(shownText(QString::fromStdString(stop.token), kNoticeNameLength));
    case MappingFault::TooDeep:
        return QCoreApplication::translate("ZorvParamsDialog", "слишком глубокая вложенность");
    case MappingFault::Syntax:
    case MappingFault::None:
        break;
    }
    return QCoreApplication::translate("ZorvParamsDialog", "ошибка в записи JSON");
}

// The parameter shown last: nothing after it was read.
const ParamsModelItem *lastParameter(const ParamsModelItem &root)
{
    // Goes backwards because the last sections may be empty: with 3, 2 and 0 children, the result
    // is the second child of the second section.
    for (int s = root.childCount() - 1; s >= 0; --s) {
        const ParamsModelItem *section = root.child(s);
        if (section->childCount() > 0)
            return section->child(section->childCount() - 1);
    }
    return nullptr;
}

} // namespace

QString incompleteMappingNotice(const MappingStop &stop, const ParamsModelItem &root)
{
    if (stop.fault == MappingFault::None)
        return QString();
    // Each part gets its arguments before it is appended, so a "%1" inside the quoted token is not
    // filled by a later part.
    QString text = QCoreApplication::translate("ZorvParamsDialog", "Описание параметров прочитано не полностью: %1").arg(reason(stop));
    if (stop.placed)
        text += QCoreApplication::translate("ZorvParamsDialog", " (строка %1, позиция %2)").arg(stop.line).arg(stop.column);
    const ParamsModelItem *last = lastParameter(root);
    // The arg() overload with two strings replaces both markers in one pass, so a "%2" within a
    // parameter's name stays as it is.
    text += last ? QCoreApplication::translate("ZorvParamsDialog", "; чтение остановилось после параметра «%1» (#%2).")
                       .arg(shownText(last->name(), kNoticeNameLength), QString::number(last->number()))
                 : QCoreApplication::translate("ZorvParamsDialog", "; чтение остановилось до первого параметра.");
    return text + QCoreApplication::translate("ZorvParamsDialog", " Остальные параметры не показаны.");
}
