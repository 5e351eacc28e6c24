#include "ZorvParamsModelDelegate.h"

#include "ColorWidget.h"
#include "MaskedTyping.h"
#include "ParamAcceptance.h"
#include "TextCheckValidator.h"
#include "ParamsMessages.h"
#include "ParamsModelItem.h"
#include "RefusalNotice.h"
#include "cliche/ZorvClicheLineEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolTip>
#include <limits>

namespace {

// What an editor would hand back when it was set up, before the user touched it.
const char *const shownValueProperty = "zorvShownValue";

ParamType typeOf(const QModelIndex &index)
{
    return static_cast<ParamType>(index.data(TypeRole).toInt());
}

QWidget *createIntEditor(QWidget *parent, const QModelIndex &index)
{
    auto *editor = new QDoubleSpinBox(parent);
    editor->setDecimals(0);
    editor->setSingleStep(1);
    editor->setRange(0, 65535);
    const QVariant min = index.data(MinRole);
    if (min.isValid())
        editor->setMinimum(static_cast<double>(min.toLongLong()));
    const QVariant max = index.data(MaxRole);
    if (max.isValid())
        editor->setMaximum(static_cast<double>(max.toLongLong()));
    // A number the device holds outside the limits stays reachable: an editor opened and left
    // untouched would otherwise commit the limit in its place.
    const double current = static_cast<double>(index.data(Qt::EditRole).toLongLong());
    editor->setRange(qMin(editor->minimum(), current), qMax(editor->maximum(), current));
    return editor;
}

QWidget *createStringEditor(QWidget *parent, const QModelIndex &index)
{
    auto *editor = new QLineEdit(parent);
    const QVariant maxLength = index.data(MaxRole);
    if (maxLength.isValid())
        editor->setMaxLength(static_cast<int>(qBound(qlonglong{0}, maxLength.toLongLong(), qlonglong{std::numeric_limits<int>::max()})));
    const QVariant mask = index.data(MaskRole);
    if (mask.isValid()) {
        editor->setInputMask(mask.toString());
        takeTypedLiterals(editor);
    }
    // Owned by the editor, so that every edit does not leave one behind in the view.
    if (const auto check = textCheckOf(index.data(ValidatorRole)))
        editor->setValidator(new TextCheckValidator(*check, editor));
    return editor;
}

// Why the text editor's value cannot be taken as it is; empty when it can.
QString refusalOf(const QLineEdit *editor)
{
    if (editor->hasAcceptableInput())
        return QString();
    if (const auto *validator = dynamic_cast<const TextCheckValidator *>(editor->validator())) {
        const QString why = textCheckRefusal(validator->check(), editor->text());
        if (!why.isEmpty())
            return why;
    }
    if (!editor->inputMask().isEmpty()) {
        QLineEdit blank;
        blank.setInputMask(editor->inputMask());
        return ZorvParamsModelDelegate::tr("заполнены не все позиции маски \"%1\"").arg(blank.displayText());
    }
    return ZorvParamsModelDelegate::tr("значение не принимается");
}

bool isWithin(const QWidget *widget, const QWidget *ancestor)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget == ancestor)
            return true;
    }
    return false;
}

bool isCommitKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<const QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

QWidget *createListEditor(QWidget *parent, const QModelIndex &index)
{
    auto *editor = new QComboBox(parent);
    const QVariant choices = index.data(ListValuesRole);
    if (choices.isValid()) {
        for (const auto &choice : parseListChoices(choices.toString()))
            editor->addItem(choice.second, choice.first);
    }
    return editor;
}

QWidget *createClicheEditor(QWidget *parent, const QModelIndex &index)
{
    // Markup goes in through the editor's own menu: no mask and no validator here.
    return new ZorvClicheLineEdit(parent, index.data(MaxRole), index.data(CanDoubleWidthRole),
        index.data(CanPictureRole), index.data(CanLineFeedRole), index.data(CanAlignmentRole),
        index.data(CanFontRole));
}

} // namespace

ZorvParamsModelDelegate::ZorvParamsModelDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *ZorvParamsModelDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // No display text: a section, a value the device refused, or a check box.
    if (!index.data(Qt::DisplayRole).isValid())
        return nullptr;
    switch (typeOf(index)) {
    case ParamType::Int:
        return createIntEditor(parent, index);
    case ParamType::String:
        return createStringEditor(parent, index);
    case ParamType::List: {
        QWidget *editor = createListEditor(parent, index);
        // Connected after filling: only the user's pick commits.
        connect(static_cast<QComboBox *>(editor), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZorvParamsModelDelegate::cmbEditingFinished);
        return editor;
    }
    case ParamType::Cliche:
        return createClicheEditor(parent, index);
    case ParamType::Color: {
        auto *editor = new ColorWidget(parent);
        connect(editor, &ColorWidget::editingFinished, this, &ZorvParamsModelDelegate::editingFinished);
        return editor;
    }
    case ParamType::Bool:
        break;
    }
    return nullptr;
}

void ZorvParamsModelDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    switch (typeOf(index)) {
    case ParamType::Int:
        static_cast<QDoubleSpinBox *>(editor)->setValue(static_cast<double>(value.toLongLong()));
        break;
    case ParamType::String:
    case ParamType::Cliche:
        static_cast<QLineEdit *>(editor)->setText(value.toString());
        break;
    case ParamType::List: {
        auto *combo = static_cast<QComboBox *>(editor);
        // Setting up the editor is no pick of the user's. The key finds the entry, so that a
        // description shared by two keys shows the device's own.
        const QSignalBlocker blocker(combo);
        int entry = combo->findData(index.data(ListKeyRole).toInt());
        if (entry < 0 || combo->itemText(entry) != value.toString())
            entry = combo->findText(value.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        combo->setCurrentIndex(entry);
        break;
    }
    case ParamType::Color:
        static_cast<ColorWidget *>(editor)->setColor(QColor::fromRgba(value.toUInt()));
        break;
    case ParamType::Bool:
        break;
    }
    editor->setProperty(shownValueProperty, editorValue(editor, index));
}

QVariant ZorvParamsModelDelegate::editorValue(QWidget *editor, const QModelIndex &index) const
{
    switch (typeOf(index)) {
    case ParamType::Int: {
        auto *spin = static_cast<QDoubleSpinBox *>(editor);
        spin->interpretText();
        return static_cast<qlonglong>(spin->value());
    }
    case ParamType::String:
    case ParamType::Cliche:
        return static_cast<QLineEdit *>(editor)->text();
    case ParamType::List: {
        // No entry current (a key the mapping does not offer) gives nothing to store.
        auto *combo = static_cast<QComboBox *>(editor);
        return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    }
    case ParamType::Color: {
        QColor color = static_cast<ColorWidget *>(editor)->color();
        color.setAlpha(0);
        return static_cast<qlonglong>(color.rgba());
    }
    case ParamType::Bool:
        break;
    }
    return QVariant();
}

// An editor left as it showed the value commits nothing: merely opening and leaving it must not
// store a value reshaped by the editor (a text cut to its length, a shared list description
// turned into another key) nor ask the change warning again.
void ZorvParamsModelDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QVariant value = editorValue(editor, index);
    if (!value.isValid() || value == editor->property(shownValueProperty))
        return;
    // A half-typed number or a text the check refuses never reaches the device; the user learns why.
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const QString why = refusalOf(edit);
        if (!why.isEmpty()) {
            showRefusalAfterClose(edit, tr("Значение не принято: %1").arg(why));
            return;
        }
    }
    model->setData(index, value, typeOf(index) == ParamType::List ? int(ListKeyRole) : int(Qt::EditRole));
}

// A text the editor cannot take is not dropped without a word: the editor stays open and says why.
bool ZorvParamsModelDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(object);
    // The focus gone elsewhere closes an editor whose text it cannot take without storing it.
    if (edit && event->type() == QEvent::FocusOut && !isWithin(QApplication::focusWidget(), edit)
        && QVariant(edit->text()) != edit->property(shownValueProperty)) {
        const QString why = refusalOf(edit);
        if (!why.isEmpty())
            showRefusalAfterClose(edit, tr("Значение не принято: %1").arg(why));
    }
    if (edit && isCommitKey(event)) {
        const QString why = refusalOf(edit);
        if (why.isEmpty())
            return QStyledItemDelegate::eventFilter(object, event);
        // The device's own value, left as it was shown, is no value of the user's to refuse.
        if (QVariant(edit->text()) == edit->property(shownValueProperty)) {
            emit closeEditor(edit);
            return true;
        }
        showRefusal(edit, tr("Значение не принято: %1").arg(why));
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void ZorvParamsModelDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

QSize ZorvParamsModelDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 6);
}

bool ZorvParamsModelDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = index.data(Qt::ToolTipRole).toString();
    // As rich text of the escaped text, since a tooltip takes whatever looks like markup as markup;
    // kept as typed (spaces, line breaks) and wrapped to the screen.
    const QString shown = tip.isEmpty() ? QString()
                                        : QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(tip.toHtmlEscaped());
    const QRect cell = view->visualRect(index);
    QToolTip::showText(event->globalPos(), shown, view, QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
    event->setAccepted(!tip.isEmpty());
    return true;
}

void ZorvParamsModelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == 0 || typeOf(index) != ParamType::Color) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    paintColor(painter, option, index);
}

void ZorvParamsModelDelegate::paintColor(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    QStyleOptionViewItem opt = option;
    if (opt.state & QStyle::State_Selected)
        painter->fillRect(opt.rect, opt.palette.brush(QPalette::Current, QPalette::Highlight));
    initStyleOption(&opt, index);
    QColor color = index.data(ColorValueRole).value<QColor>();
    color.setAlpha(255);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const int side = opt.rect.height() - 4;
    QPainterPath path;
    path.addEllipse(QRectF(opt.rect.topLeft() + QPoint(2, 2), QSizeF(side, side)));
    const QPen pen(opt.palette.brush(QPalette::Window), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->fillPath(path, QBrush(color, Qt::SolidPattern));
    painter->strokePath(path, pen);
    painter->restore();
}

void ZorvParamsModelDelegate::cmbEditingFinished(int)
{
    finishEditing(sender());
}

void ZorvParamsModelDelegate::editingFinished()
{
    finishEditing(sender());
}

void ZorvParamsModelDelegate::finishEditing(QObject *editor)
{
    auto *widget = qobject_cast<QWidget *>(editor);
    if (!widget)
        return;
    try {
        emit commitData(widget);
    } catch (const std::exception &e) {
        // Shown over the dialog that owns the delegate; the editor still closes.
        showMessage(qobject_cast<QWidget *>(parent()), QMessageBox::Critical, tr("Ошибка изменения параметра"),
                    QString::fromUtf8(e.what()));
    }
    emit closeEditor(widget);
}
