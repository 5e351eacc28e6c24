// The notice shown while a remote server's lists load: the user sees that work goes on, and
// its "Отмена" (or its close, or Escape) stops a load that takes too long.
#pragma once

#include <functional>

class QMessageBox;
class QWidget;

class LoadingNotice
{
public:
    LoadingNotice(QWidget *parent, std::function<void()> stop);

    void show();
    void close();

private:
    QWidget *m_parent;
    std::function<void()> m_stop;
    QMessageBox *m_box = nullptr; // a child of the parent, made when first shown
};
