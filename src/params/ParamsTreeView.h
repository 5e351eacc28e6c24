// The parameters window's tree: its filter, the layout a window reopens with, and a name column
// that fits its names. Work that grows with the tree runs in slices that each end within a frame.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <optional>
#include <vector>

class ParamsModel;
class ParamsModelItem;

class ParamsTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit ParamsTreeView(QWidget *parent = nullptr);
    ~ParamsTreeView() override;

    void setModel(QAbstractItemModel *model) override;

    // The model's tree has come: the sections the last window was closed with open, the name
    // column fits, and what was typed into the filter meanwhile applies.
    void treeArrived(const QString &filterText);
    // Only the view is filtered: saving, export and import walk the whole model. A newer text
    // drops the work left of an older one.
    void setFilter(const QString &text);
    // True while a filter, or the opening of remembered sections, is still being applied.
    bool isApplying() const { return m_job != nullptr; }

    // The window's size at once; the sections once the tree has come (treeArrived).
    static void restoreLayout(QWidget *window);
    // treeShown: false when the tree never came, which leaves the sections as the last window left them.
    void rememberLayout(const QWidget *window, bool treeShown) const;
    // For a clean start, as in tests.
    static void forgetRememberedLayout();

    // How long one slice of the work may take before the window gets its turn.
    void setSliceBudget(int milliseconds) { m_sliceBudgetMs = milliseconds; }

signals:
    // The last filter's rows and sections are all shown as they should be.
    void filterApplied();

protected:
    // Fits the name column whenever the viewport changes size.
    bool viewportEvent(QEvent *event) override;

private:
    struct Job;

    ParamsModel *paramsModel() const;
    void startJob(std::unique_ptr<Job> job);
    void runSlice();
    bool match(Job &job, const QElapsedTimer &clock);
    void planExpansion(Job &job);
    bool hideChanged(Job &job, const QElapsedTimer &clock);
    bool expandPlanned(Job &job, const QElapsedTimer &clock);
    void finishJob();
    bool outOfTime(const QElapsedTimer &clock) const;

    QSet<QString> expandedSections() const;
    void expandSections(const QSet<QString> &titles);

    void fitNameColumn();
    int longestNameWidth() const;
    QList<QPair<const ParamsModelItem *, int>> longestNames() const;

    std::unique_ptr<Job> m_job;
    QTimer m_slice;
    int m_sliceBudgetMs = 5;
    // Which rows this view has hidden, by section and row: the changes alone are made.
    std::vector<std::vector<char>> m_rowHidden;
    std::vector<char> m_sectionHidden;
    // The sections open once the work under way ends; none when no work is under way.
    std::optional<QSet<QString>> m_intendedExpanded;
    // The sections the user had expanded before a filter expanded the ones with matches.
    QSet<QString> m_expandedBeforeFilter;
    bool m_filtered = false;
    int m_longestNameWidth = -1;
};
