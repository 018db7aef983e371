#include "common/windowwait.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

WindowWait::WindowWait(QWidget* window)
    : QObject(window), window_(window), strip_(new QWidget(window)), label_(new QLabel(strip_)),
      breakButton_(new QPushButton(strip_)), escape_(new QShortcut(QKeySequence(Qt::Key_Escape), window)),
      ticker_(new QTimer(this)), runningText_(QStringLiteral("Running... %1 s"))
{
    strip_->setObjectName(QStringLiteral("paWait"));
    strip_->setAutoFillBackground(true);
    strip_->setCursor(Qt::ArrowCursor);
    label_->setObjectName(QStringLiteral("laWait"));
    breakButton_->setObjectName(QStringLiteral("btWaitBreak"));
    breakButton_->setText(QStringLiteral("Break"));
    auto* layout = new QHBoxLayout(strip_);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(label_);
    layout->addWidget(breakButton_);
    strip_->hide();
    escape_->setContext(Qt::WidgetWithChildrenShortcut);
    escape_->setEnabled(false);
    ticker_->setInterval(1000);
    connect(ticker_, &QTimer::timeout, this, &WindowWait::showElapsed);
    connect(breakButton_, &QPushButton::clicked, this, &WindowWait::breakRun);
    connect(escape_, &QShortcut::activated, this, &WindowWait::breakRun);
    window->installEventFilter(this);
}

WindowWait::~WindowWait()
{
    // The window is going away: its statement is broken and its answer dropped; nothing waits for it.
    if (run_ && run_->running())
        run_->breakRun();
}

void WindowWait::setTexts(const QString& running, const QString& breakCaption)
{
    runningText_ = running;
    breakButton_->setText(breakCaption);
}

void WindowWait::setSessionControls(const QList<QWidget*>& controls)
{
    controls_.clear();
    for (QWidget* control : controls)
        controls_.append(control);
}

void WindowWait::open(oracle::DataSet& dataSet, oracle::BackgroundRun::Done done, oracle::RunOptions options)
{
    if (options.runningIn.isEmpty())
        options.runningIn = windowName();
    options.waitForSession = options.waitForSession || !answered_;
    start([&dataSet, this, options](oracle::BackgroundRun::Done finish) {
        return oracle::BackgroundRun::open(dataSet, this, std::move(finish), options);
    }, std::move(done));
}

void WindowWait::execute(oracle::Query& query, oracle::BackgroundRun::Done done, oracle::RunOptions options)
{
    if (options.runningIn.isEmpty())
        options.runningIn = windowName();
    options.waitForSession = options.waitForSession || !answered_;
    start([&query, this, options](oracle::BackgroundRun::Done finish) {
        return oracle::BackgroundRun::execute(query, this, std::move(finish), options);
    }, std::move(done));
}

void WindowWait::applyUpdates(oracle::Session& session, const QList<oracle::DataSet*>& dataSets, bool commit,
                              oracle::BackgroundRun::Done done, oracle::RunOptions options)
{
    if (options.runningIn.isEmpty())
        options.runningIn = windowName();
    options.waitForSession = options.waitForSession || !answered_;
    start([&session, dataSets, commit, this, options](oracle::BackgroundRun::Done finish) {
        return oracle::BackgroundRun::applyUpdates(session, dataSets, commit, this, std::move(finish), options);
    }, std::move(done));
}

void WindowWait::fetch(oracle::DataSet& dataSet, int records, int milliseconds, oracle::BackgroundRun::Done done,
                       oracle::RunOptions options)
{
    if (options.runningIn.isEmpty())
        options.runningIn = windowName();
    start([&dataSet, records, milliseconds, this, options](oracle::BackgroundRun::Done finish) {
        return oracle::BackgroundRun::fetch(dataSet, records, milliseconds, this, std::move(finish), options);
    }, std::move(done));
}

void WindowWait::logOn(oracle::Session& session, oracle::BackgroundRun::Done done)
{
    start([&session, this](oracle::BackgroundRun::Done finish) {
        return oracle::BackgroundRun::logOn(session, this, std::move(finish));
    }, std::move(done));
}

QString WindowWait::windowName() const
{
    for (const QWidget* widget = window_; widget; widget = widget->parentWidget())
        if (!widget->windowTitle().isEmpty())
            return widget->windowTitle();
    return {};
}

void WindowWait::start(const Starter& starter, oracle::BackgroundRun::Done done)
{
    if (running())
        throw oracle::OracleError::client(QStringLiteral("This window is still waiting for its statement"));
    begin();
    try {
        run_ = starter([this, done = std::move(done)](const oracle::RunAnswer& answer) {
            answered_ = true;
            end();
            done(answer);
        });
    } catch (...) {
        end();
        throw;
    }
}

bool WindowWait::running() const
{
    return active_;
}

void WindowWait::breakRun()
{
    if (active_ && run_)
        run_->breakRun();
}

void WindowWait::begin()
{
    active_ = true;
    disabled_.clear();
    for (const QPointer<QWidget>& control : std::as_const(controls_)) {
        if (control && control->isEnabled()) {
            control->setEnabled(false);
            disabled_.append(control);
        }
    }
    if (window_ && !window_->testAttribute(Qt::WA_SetCursor)) {
        window_->setCursor(Qt::BusyCursor);
        cursorSet_ = true;
    }
    escape_->setEnabled(true);
    elapsed_.start();
    showElapsed();
    place();
    strip_->show();
    strip_->raise();
    ticker_->start();
}

void WindowWait::end()
{
    active_ = false;
    ticker_->stop();
    strip_->hide();
    escape_->setEnabled(false);
    if (cursorSet_ && window_)
        window_->unsetCursor();
    cursorSet_ = false;
    for (const QPointer<QWidget>& control : std::as_const(disabled_))
        if (control)
            control->setEnabled(true);
    disabled_.clear();
}

void WindowWait::showElapsed()
{
    label_->setText(runningText_.arg(elapsed_.elapsed() / 1000));
}

void WindowWait::place()
{
    if (!window_)
        return;
    strip_->adjustSize();
    strip_->move(0, std::max(0, window_->height() - strip_->height()));
}

bool WindowWait::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize && strip_->isVisible())
        place();
    return QObject::eventFilter(watched, event);
}
