#include "ParamsTreeView.h"

#include "params/ParamsMessages.h"
#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"
#include "params/ShownText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// What the window was closed with, for the next one of this process.
struct RememberedLayout {
    bool valid = false;
    QSize size;
    QSet<QString> expanded;
};

RememberedLayout &rememberedLayout()
{
    static RememberedLayout layout;
    return layout;
}

constexpr int kMinNameColumnWidth = 300;
// Rows matched or hidden between two looks at the clock.
constexpr int kRowsPerLook = 64;

} // namespace

// One filter text's way to the screen: which rows match, the rows and sections whose hiding
// changes, then the sections to open. A section is opened only once the rows under it are as
// they should be, so that no step lays out more than the one section it opens.
struct ParamsTreeView::Job {
    enum class Phase { Matching, Hiding, Expanding };
    QString wanted;
    bool isNumber = false;
    int number = 0;
    Phase phase = Phase::Matching;
    int section = 0;
    int row = 0;
    bool anyShown = false;
    std::vector<char> sectionShown;
    // Row -1 stands for the section's own row.
    struct Change {
        int section;
        int row;
        bool hide;
    };
    std::vector<Change> changes;
    std::size_t changed = 0;
    std::vector<int> toExpand;
    std::size_t expandedCount = 0;
    bool layoutDone = false;
};

ParamsTreeView::ParamsTreeView(QWidget *parent)
    : QTreeView(parent)
{
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &ParamsTreeView::runSlice);
}

ParamsTreeView::~ParamsTreeView() = default;

void ParamsTreeView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    setColumnWidth(0, kMinNameColumnWidth);
}

ParamsModel *ParamsTreeView::paramsModel() const
{
    return qobject_cast<ParamsModel *>(model());
}

void ParamsTreeView::treeArrived(const QString &filterText)
{
    m_rowHidden.clear();
    m_sectionHidden.clear();
    if (ParamsModel *model = paramsModel()) {
        const ParamsModelItem *root = model->itemFor(QModelIndex());
        m_sectionHidden.assign(root->childCount(), 0);
        for (int s = 0; s < root->childCount(); ++s)
            m_rowHidden.emplace_back(root->child(s)->childCount(), 0);
    }
    const RememberedLayout &layout = rememberedLayout();
    if (layout.valid)
        expandSections(layout.expanded);
    m_longestNameWidth = -1;
    fitNameColumn();
    // What was typed into the filter while the tree was loading applies to it now.
    if (!filterText.trimmed().isEmpty())
        setFilter(filterText);
}

void ParamsTreeView::setFilter(const QString &text)
{
    ParamsModel *model = paramsModel();
    if (!model)
        return;
    auto job = std::make_unique<Job>();
    job->wanted = text.trimmed();
    // A number alone, or written as the tooltips show it ("#12"), finds that parameter.
    const QString digits = job->wanted.startsWith(QLatin1Char('#')) ? job->wanted.mid(1) : job->wanted;
    job->number = digits.toInt(&job->isNumber);
    model->resumeReads();
    const bool wasFiltered = m_filtered;
    if (!job->wanted.isEmpty() && !wasFiltered)
        m_expandedBeforeFilter = expandedSections();
    m_filtered = !job->wanted.isEmpty();
    // Without a text the sections to open are known at once: those the user had before the
    // filter, or those open now.
    if (job->wanted.isEmpty() && wasFiltered) {
        m_intendedExpanded = m_expandedBeforeFilter;
        m_expandedBeforeFilter.clear();
    } else if (job->wanted.isEmpty()) {
        m_intendedExpanded = expandedSections();
    }
    startJob(std::move(job));
}

void ParamsTreeView::expandSections(const QSet<QString> &titles)
{
    m_intendedExpanded = titles;
    startJob(std::make_unique<Job>());
}

void ParamsTreeView::startJob(std::unique_ptr<Job> job)
{
    m_slice.stop();
    m_job = std::move(job);
    runSlice();
    if (m_job)
        viewport()->setCursor(Qt::BusyCursor);
}

bool ParamsTreeView::outOfTime(const QElapsedTimer &clock) const
{
    return clock.elapsed() >= m_sliceBudgetMs;
}

void ParamsTreeView::runSlice()
{
    if (!m_job)
        return;
    QElapsedTimer clock;
    clock.start();
    try {
        Job &job = *m_job;
        if (job.phase == Job::Phase::Matching) {
            if (!match(job, clock))
                return m_slice.start();
            planExpansion(job);
            job.phase = Job::Phase::Hiding;
        }
        if (job.phase == Job::Phase::Hiding) {
            if (!hideChanged(job, clock))
                return m_slice.start();
            job.phase = Job::Phase::Expanding;
        }
        if (!expandPlanned(job, clock))
            return m_slice.start();
        finishJob();
    } catch (const std::exception &e) {
        finishJob();
        showMessage(window(), QMessageBox::Critical, tr("Ошибка поиска параметра"), QString::fromUtf8(e.what()));
    }
}

bool ParamsTreeView::match(Job &job, const QElapsedTimer &clock)
{
    const ParamsModelItem *root = paramsModel()->itemFor(QModelIndex());
    const int sections = qMin(root->childCount(), int(m_rowHidden.size()));
    job.sectionShown.resize(sections, 0);
    int looked = 0;
    for (; job.section < sections; ++job.section, job.row = 0) {
        const ParamsModelItem *section = root->child(job.section);
        std::vector<char> &hidden = m_rowHidden[job.section];
        const int rows = qMin(section->childCount(), int(hidden.size()));
        if (job.row == 0)
            job.anyShown = false;
        for (; job.row < rows; ++job.row) {
            if (++looked % kRowsPerLook == 0 && outOfTime(clock))
                return false;
            const ParamsModelItem *item = section->child(job.row);
            const bool shown = job.wanted.isEmpty() || item->name().contains(job.wanted, Qt::CaseInsensitive)
                || (job.isNumber && item->number() == job.number);
            if (bool(hidden[job.row]) == shown)
                job.changes.push_back({job.section, job.row, !shown});
            job.anyShown = job.anyShown || shown;
        }
        job.sectionShown[job.section] = job.anyShown;
        if (bool(m_sectionHidden[job.section]) == job.anyShown)
            job.changes.push_back({job.section, -1, !job.anyShown});
    }
    return true;
}

void ParamsTreeView::planExpansion(Job &job)
{
    ParamsModel *model = paramsModel();
    if (!job.wanted.isEmpty()) {
        QSet<QString> titles;
        for (int s = 0; s < int(job.sectionShown.size()); ++s) {
            if (job.sectionShown[s])
                titles.insert(model->index(s, 0).data().toString());
        }
        m_intendedExpanded = titles;
    }
    const QSet<QString> target = m_intendedExpanded.value_or(QSet<QString>());
    for (int s = 0; s < model->rowCount(); ++s) {
        if (target.contains(model->index(s, 0).data().toString()))
            job.toExpand.push_back(s);
    }
    // Hiding rows lays the whole tree out again: only a collapsed tree is quick to lay out.
    if (!job.changes.empty()) {
        collapseAll();
        return;
    }
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        if (isExpanded(section) && !target.contains(section.data().toString()))
            collapse(section);
    }
}

bool ParamsTreeView::hideChanged(Job &job, const QElapsedTimer &clock)
{
    ParamsModel *model = paramsModel();
    int looked = 0;
    for (; job.changed < job.changes.size(); ++job.changed) {
        if (++looked % kRowsPerLook == 0 && outOfTime(clock))
            return false;
        const Job::Change &change = job.changes[job.changed];
        if (change.row < 0) {
            setRowHidden(change.section, QModelIndex(), change.hide);
            m_sectionHidden[change.section] = change.hide;
        } else {
            setRowHidden(change.row, model->index(change.section, 0), change.hide);
            m_rowHidden[change.section][change.row] = change.hide;
        }
    }
    return true;
}

bool ParamsTreeView::expandPlanned(Job &job, const QElapsedTimer &clock)
{
    ParamsModel *model = paramsModel();
    if (!job.layoutDone) {
        // Laid out now, while collapsed, each section then opens on its own.
        executeDelayedItemsLayout();
        job.layoutDone = true;
    }
    // One section at least in each slice, however short.
    for (bool first = true; job.expandedCount < job.toExpand.size(); ++job.expandedCount, first = false) {
        if (!first && outOfTime(clock))
            return false;
        const QModelIndex section = model->index(job.toExpand[job.expandedCount], 0);
        if (!isExpanded(section))
            expand(section);
    }
    return true;
}

void ParamsTreeView::finishJob()
{
    m_slice.stop();
    m_job.reset();
    m_intendedExpanded.reset();
    viewport()->unsetCursor();
    emit filterApplied();
}

QSet<QString> ParamsTreeView::expandedSections() const
{
    if (m_intendedExpanded)
        return *m_intendedExpanded;
    QSet<QString> titles;
    const QAbstractItemModel *model = this->model();
    if (!model)
        return titles;
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        if (isExpanded(section))
            titles.insert(section.data().toString());
    }
    return titles;
}

void ParamsTreeView::restoreLayout(QWidget *window)
{
    const RememberedLayout &layout = rememberedLayout();
    if (layout.valid)
        window->resize(layout.size);
}

void ParamsTreeView::rememberLayout(const QWidget *window, bool treeShown) const
{
    RememberedLayout &layout = rememberedLayout();
    layout.valid = true;
    layout.size = window->size();
    if (!treeShown)
        return;
    // Sections that a filter opened are not the user's choice.
    layout.expanded = m_filtered ? m_expandedBeforeFilter : expandedSections();
}

void ParamsTreeView::forgetRememberedLayout()
{
    rememberedLayout() = RememberedLayout();
}

bool ParamsTreeView::viewportEvent(QEvent *event)
{
    try {
        if (event->type() == QEvent::Resize)
            fitNameColumn();
    } catch (const std::exception &e) {
        showMessage(window(), QMessageBox::Critical, tr("Ошибка"), QString::fromUtf8(e.what()));
    }
    return QTreeView::viewportEvent(event);
}

// Wide enough for the longest name, within the bounds that leave the values room.
void ParamsTreeView::fitNameColumn()
{
    if (!paramsModel())
        return;
    // The names never change: measured once, not at every resize.
    if (m_longestNameWidth < 0)
        m_longestNameWidth = longestNameWidth();
    const int half = viewport()->width() / 2;
    setColumnWidth(0, qMax(kMinNameColumnWidth, qMin(m_longestNameWidth, half)));
}

// The names with the most characters, with their levels (1 a section, 2 a parameter): a name
// that is longest on the screen is among them, and only they are measured, not every row.
QList<QPair<const ParamsModelItem *, int>> ParamsTreeView::longestNames() const
{
    constexpr int kSample = 64;
    using Entry = std::pair<int, QPair<const ParamsModelItem *, int>>; // length, then item and level
    const auto shorter = [](const Entry &a, const Entry &b) { return a.first > b.first; };
    // A min-heap of the longest seen so far: its top is the first to give way.
    std::vector<Entry> heap;
    heap.reserve(kSample + 1);
    const auto consider = [&](const ParamsModelItem *item, int level) {
        const int length = item->name().size() + level; // a level's indentation is worth a few characters
        if (static_cast<int>(heap.size()) == kSample && length <= heap.front().first)
            return;
        heap.emplace_back(length, qMakePair(item, level));
        std::push_heap(heap.begin(), heap.end(), shorter);
        if (static_cast<int>(heap.size()) > kSample) {
            std::pop_heap(heap.begin(), heap.end(), shorter);
            heap.pop_back();
        }
    };
    const ParamsModelItem *root = paramsModel()->itemFor(QModelIndex());
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        consider(section, 1);
        for (int p = 0; p < section->childCount(); ++p)
            consider(section->child(p), 2);
    }
    QList<QPair<const ParamsModelItem *, int>> names;
    for (const Entry &entry : heap)
        names.append(entry.second);
    return names;
}

// With the indentation of its level and the item's own text margins on both sides; of the text
// the tree lays out, not of the whole name (measuring millions of characters takes seconds).
int ParamsTreeView::longestNameWidth() const
{
    const QTreeView *view = this;
    const QFontMetrics metrics(view->font());
    int longest = 0;
    for (const auto &name : longestNames())
        longest = qMax(longest, metrics.horizontalAdvance(shownText(name.first->name())) + name.second * view->indentation());
    return longest + 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
}
