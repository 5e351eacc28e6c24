// Chooses the editor of a parameter's value cell by its type and draws colour values as circles.
#pragma once

#include <QStyledItemDelegate>

class ZorvParamsModelDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ZorvParamsModelDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Tooltips carry names from the driver core: shown as the plain text they are, never as markup.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

public slots:
    // Both commit and close the editor that sent them: a pick or a closed chooser ends editing.
    void cmbEditingFinished(int index);
    void editingFinished();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // The value the editor holds, as it goes to the model.
    QVariant editorValue(QWidget *editor, const QModelIndex &index) const;
    void paintColor(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void finishEditing(QObject *editor);
};
