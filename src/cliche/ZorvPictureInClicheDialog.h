// Asks for the picture number and position of a picture tag, starting from the line's own tag.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class ZorvPictureInClicheDialog;
}

class ZorvPictureInClicheDialog : public QDialog
{
    Q_OBJECT

public:
    // Starts from the picture tag in the line's text (or from the whole text when it has none).
    explicit ZorvPictureInClicheDialog(const QString &lineText, QWidget *parent = nullptr);
    ~ZorvPictureInClicheDialog() override;

    // Opens the dialog; answered gets the tag body ("2,center", "5,40"), or an empty text when
    // the user cancelled.
    static void askPictureTag(QWidget *parent, const QString &lineText, const QString &title,
                              std::function<void(const QString &)> answered);

private slots:
    void on_rbPixel_toggled(bool checked);

private:
    void showTagBody(const QString &body);
    QString tagBody() const;

    std::unique_ptr<Ui::ZorvPictureInClicheDialog> ui;
};
