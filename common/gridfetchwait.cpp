/*
 * Turns a model's fetching and posting signals into a progress strip on its grid. Both state
 * signals lead to one slot, which asks the model for its present state and then either starts the
 * clock, strip and ticker or takes them down. A break runs the other way, from button to model;
 * the strip goes when the model next signals and is idle.
 */
#include "common/gridfetchwait.h"

#include "common/interfacelanguage.h"
#include "common/messagedlg.h"
#include "platform/widgets/datasetmodel.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

QString runningText(bool posting)
{
    if (posting)
        return isSlovenian() ? QStringLiteral("Shranjevanje vrstice ... %1 s (Esc prekine)")
                             : QStringLiteral("Saving the row... %1 s (Esc breaks)");
    return isSlovenian() ? QStringLiteral("Branje vrstic ... %1 s (Esc prekine)")
                         : QStringLiteral("Fetching rows... %1 s (Esc breaks)");
}

} // namespace

GridFetchWait::GridFetchWait(QAbstractItemView* grid, widgets::DataSetModel* model)
    : QObject(grid), grid_(grid), model_(model), strip_(new QWidget(grid)), label_(new QLabel(strip_)),
      breakButton_(new QPushButton(strip_)), ticker_(new QTimer(this))
{
    strip_->setObjectName(QStringLiteral("paFetchWait"));
    strip_->setAutoFillBackground(true);
    // Set explicitly because a child widget inherits its parent's cursor, and AdjustGridColumns
    // puts a busy one on the grid.
    strip_->setCursor(Qt::ArrowCursor);
    label_->setObjectName(QStringLiteral("laFetchWait"));
    breakButton_->setObjectName(QStringLiteral("btFetchBreak"));
    breakButton_->setText(isSlovenian() ? QStringLiteral("Prekini") : QStringLiteral("Break"));
    // A click on the button leaves the keyboard focus where it was, so Esc still reaches the grid.
    breakButton_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(strip_);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(label_);
    layout->addWidget(breakButton_);
    strip_->hide();
    ticker_->setInterval(1000);
    connect(ticker_, &QTimer::timeout, this, &GridFetchWait::showElapsed);
    connect(breakButton_, &QPushButton::clicked, this, &GridFetchWait::breakFetch);
    connect(model, &widgets::DataSetModel::fetchingChanged, this, &GridFetchWait::waitChanged);
    connect(model, &widgets::DataSetModel::postingChanged, this, &GridFetchWait::waitChanged);
    connect(model, &widgets::DataSetModel::fetchFailed, this,
            [](const QString& error) { IMessageDlg(error, mtError, {mbOK}, 0); });
    connect(model, &widgets::DataSetModel::postFailed, this,
            [](const QString& error) { IMessageDlg(error, mtError, {mbOK}, 0); });
}

bool GridFetchWait::fetching() const
{
    return model_->fetching();
}

void GridFetchWait::breakFetch()
{
    model_->breakFetch();
    model_->breakPost();
}

void GridFetchWait::waitChanged()
{
    if (!grid_)
        return;
    if (!model_->fetching() && !model_->posting()) {
        ticker_->stop();
        strip_->hide();
        grid_->viewport()->unsetCursor();
        return;
    }
    grid_->viewport()->setCursor(Qt::BusyCursor);
    // The clock restarts at zero on every signal that finds work running, so a post following a
    // fetch counts its own seconds.
    elapsed_.start();
    showElapsed();
    place();
    strip_->show();
    strip_->raise();
    ticker_->start();
}

void GridFetchWait::showElapsed()
{
    // Whole seconds, rounded down: 2900 ms reads 2.
    label_->setText(runningText(model_->posting()).arg(elapsed_.elapsed() / 1000));
}

void GridFetchWait::place()
{
    // In the grid's coordinates: height 300 and strip 28 give y = 272; a grid lower than the strip
    // gives 0.
    const QSize size = strip_->sizeHint();
    strip_->setGeometry(0, std::max(0, grid_->height() - size.height()), grid_->width(), size.height());
}
