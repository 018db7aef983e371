// The script runner's runs: one row, every row not executed, and the unattended run.

#include "sqleditor/core/scripts/script.h"

#include "common/themeddbgrid.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/scripts/scriptthread.h"
#include "sqleditor/core/scripts/statementrunner.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

void TfmScript::setRunControlsEnabled(bool on)
{
    for (QWidget* control : std::initializer_list<QWidget*>{spExecOne, spExecAllScript, cbShowType, sbNeizvedeno, spDelete,
                                                            spDeleteAll, cbAllScripts, dbgSkripte, spFltScript})
        control->setEnabled(on);
}

void TfmScript::runOnThread(oracle::Query& statement)
{
    threadNadaljuj = false;
    threadsqlNapaka = false;
    threadSQLErr.clear();
    setRunControlsEnabled(false);
    fmMain.installEventFilter(this);
    const auto restore = qScopeGuard([this] {
        fmMain.removeEventFilter(this);
        setRunControlsEnabled(true);
    });
    TExecSqlThread thread(statement, windowTitle());
    QEventLoop loop;
    connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread.start(QThread::LowestPriority);
    loop.exec();
    thread.wait();
    threadNadaljuj = true;
    if (const std::optional<oracle::OracleError> error = thread.error()) {
        threadsqlNapaka = true;
        threadSQLErr = error->text();
        throw *error;
    }
}

void TfmScript::startStep(const std::function<void(Answer)>& start, const Answer& done)
{
    try {
        start(done);
    } catch (const oracle::OracleError& error) {
        done({error, false});
    }
}

RunnerCalls TfmScript::backgroundCalls()
{
    // A break also ends the run after this row.
    const auto execute = [this](oracle::Query& query, const RunnerCalls::Done& done) {
        startStep([this, &query](const Answer& answered) { inBackground(query, answered); },
                  [this, done](const oracle::RunAnswer& answer) {
                      if (answer.breakPressed)
                          konec = true;
                      done(answer);
                  });
    };
    RunnerCalls calls;
    calls.execute = execute;
    calls.statement = [this, execute](oracle::Query& statement, const RunnerCalls::Done& done) {
        if (!cbThread->isChecked()) {
            execute(statement, done);
            return;
        }
        oracle::RunAnswer answer;
        try {
            runOnThread(statement);
        } catch (const oracle::OracleError& error) {
            answer.error = error;
        }
        done(answer);
    };
    calls.commit = [this](const RunnerCalls::Done& done) {
        startStep([this](const Answer& answered) { commitInBackground(answered); }, done);
    };
    calls.rollback = [this](const RunnerCalls::Done& done) {
        startStep([this](const Answer& answered) { rollBackInBackground(answered); }, done);
    };
    return calls;
}

void TfmScript::runCurrentRow(std::function<void(const RowResult&)> done)
{
    if (!quSkripte->active() || quSkripte->isEmpty()
        || quSkripte->fieldByName(QStringLiteral("SCRIPT_NAME"))->asString().isEmpty()) {
        done({{QStringLiteral("X"), QString(), true}, std::nullopt, false});
        return;
    }
    const QString rowId = currentRowId();
    const QString counter = quSkripte->fieldByName(QStringLiteral("SCRIPT_COUNTER"))->asString();
    const QString key = quSkripte->fieldByName(QStringLiteral("SCRIPT_NAME"))->asString() + counter;
    runner->setScriptFolder(edDir->text());
    runner->setCalls(backgroundCalls());
    lastWarning_.clear();
    const auto textRead = [this, key](const QString& text) {
        meLong->setPlainText(text);
        meTekocaSkripta->setPlainText(text);
        zadnjaSkripta = key;
        tekocaScr = text;
    };
    runner->runRow(rowId, textRead, [this, counter, done = std::move(done)](const RowResult& ran) {
        RowResult result = ran;
        if (result.stopped) {
            result.stopped = nizUnknownOutcome.arg(counter) + QStringLiteral("\n") + *result.stopped;
            done(result);
            return;
        }
        if (result.outcome.warned)
            lastWarning_ = result.outcome.error;
        if (!running_) {
            try {
                quSkripte->refreshRecord();
            } catch (const oracle::OracleError&) {
                // The outcome is committed; the list shows it when it is listed again.
            }
        }
        done(result);
    });
}

void TfmScript::spExecOneClick()
{
    whenFree([this] {
        runCurrentRow([this](const RowResult& ran) {
            if (ran.stopped) {
                if (!ran.broken)
                    message(nizStopped + *ran.stopped);
                return;
            }
            message(ran.outcome.done
                        ? (lastWarning_.isEmpty() ? nizEnaUspesno : nizEnaUspesno + QStringLiteral("\n") + lastWarning_)
                        : nizEnaNeUspesno);
            commitRun([this](const std::optional<oracle::RunAnswer>& answer) {
                if (answer)
                    showFailure(*answer);
            });
        });
    });
}

void TfmScript::spExecAllScriptClick()
{
    whenFree([this] { runAll({}); });
}

// The count of rows to run and the rows themselves are read in the background, one after the other; the
// rows then run one by one, and the list is read again.
void TfmScript::runAll(std::function<void()> ended)
{
    dbgSkripte->hide();
    dbgSkripte->setDataSource(nullptr);
    dbmError->setDataSource(nullptr);
    laCurrent->clear();
    laSkriptNumber->clear();
    laErrors->clear();
    paStat->show();
    meTekocaSkripta->show();
    meLong->hide();
    dbmError->hide();
    konec = false;
    btStop->setEnabled(true);
    running_ = true;

    // A read that fails or is broken ends the run before any row has run.
    const auto notStarted = [this, ended](const oracle::RunAnswer& answer) {
        running_ = false;
        dbmError->setDataSource(dsSkripte);
        restoreRunPage();
        p_napaka = true;
        fmMain.pExecuteScriptNapaka = true;
        outcomeText = answer.error->text();
        showFailure(answer);
        if (ended)
            ended();
    };
    const QString lastnik = p_owner ? logonUser() : QStringLiteral("*");
    quStevecUkazov->setVariable(QStringLiteral("SKRIPTA"), cbAllScripts->currentText());
    quStevecUkazov->setVariable(QStringLiteral("lastnik"), lastnik);
    quStevecUkazov->setVariable(QStringLiteral("stat"), QStringLiteral("N"));
    quStevecUkazov->setVariable(QStringLiteral("napaka"), orAll(edNapaka->text()));
    quStevecUkazov->setVariable(QStringLiteral("filter"), orAll(edFilter->text().trimmed()));
    inBackground(*quStevecUkazov, [this, ended, notStarted](const oracle::RunAnswer& counted) {
        if (counted.failed()) {
            quStevecUkazov->close();
            notStarted(counted);
            return;
        }
        laStevec->setText(quStevecUkazov->eof() ? QStringLiteral("0") : quStevecUkazov->fields().at(0)->asString());
        quStevecUkazov->close();

        quSkripte->close();
        if (p_owner)
            quSkripte->setVariable(QStringLiteral("lastnik"), logonUser());
        quSkripte->setVariable(QStringLiteral("SKRIPTA"), fmMain.currentScript);
        quSkripte->setVariable(QStringLiteral("stat"), QStringLiteral("N"));
        cbShowType->setCurrentIndex(0);
        quSkripte->setVariable(QStringLiteral("napaka"), orAll(edNapaka->text()));
        quSkripte->setVariable(QStringLiteral("filter"), orAll(edFilter->text().trimmed()));
        inBackground(*quSkripte, [this, ended, notStarted](const oracle::RunAnswer& listed) {
            if (listed.failed()) {
                quSkripte->close();
                notStarted(listed);
                return;
            }
            runRows(ended);
        });
    });
}

struct TfmScript::RunTally {
    int ran = 0;
    int failed = 0;
    int warned = 0;
    QString firstFailure;
    QString stopReason;
};

// The rows run one after another, each on the answers of the one before.
void TfmScript::runRows(const std::function<void()>& ended)
{
    auto tally = std::make_shared<RunTally>();
    try {
        quSkripte->first();
    } catch (const oracle::OracleError& failure) {
        tally->stopReason = failure.text();
        finishRun(*tally, ended);
        return;
    }
    runNextRow(tally, ended);
}

void TfmScript::runNextRow(const std::shared_ptr<RunTally>& tally, const std::function<void()>& ended)
{
    if (quSkripte->eof() || konec) {
        finishRun(*tally, ended);
        return;
    }
    ++tally->ran;
    laCurrent->setText(QString::number(tally->ran));
    laSkriptNumber->setText(quSkripte->fieldByName(QStringLiteral("SCRIPT_COUNTER"))->asString());
    runCurrentRow([this, tally, ended](const RowResult& ran) {
        if (ran.stopped) {
            tally->stopReason = *ran.stopped;
            --tally->ran;
            finishRun(*tally, ended);
            return;
        }
        if (!lastWarning_.isEmpty())
            ++tally->warned;
        if (!ran.outcome.done) {
            ++tally->failed;
            if (tally->firstFailure.isEmpty())
                tally->firstFailure = quSkripte->fieldByName(QStringLiteral("SCRIPT_COUNTER"))->asString();
            laErrors->setText(QString::number(tally->failed));
            if (cbStopOnError->isChecked()) {
                konec = true;
                if (cbMess->isChecked())
                    message(fmMain.nizError + QStringLiteral(":\r\n\r\n") + meTekocaSkripta->toPlainText());
            }
        }
        try {
            quSkripte->next();
        } catch (const oracle::OracleError& failure) {
            // A row that could not be read stops the run like a lost connection.
            tally->stopReason = failure.text();
            finishRun(*tally, ended);
            return;
        }
        runNextRow(tally, ended);
    });
}

void TfmScript::finishRun(const RunTally& tally, const std::function<void()>& ended)
{
    running_ = false;
    dbmError->setDataSource(dsSkripte);

    outcomeText = QStringLiteral("rows run: %1, failed: %2").arg(tally.ran).arg(tally.failed);
    if (!tally.firstFailure.isEmpty())
        outcomeText += QStringLiteral(", first failure: statement ") + tally.firstFailure;
    if (tally.warned > 0)
        outcomeText += QStringLiteral(", compiled with errors: %1").arg(tally.warned);
    if (!tally.stopReason.isEmpty())
        outcomeText += QStringLiteral(", stopped: ") + tally.stopReason;
    endRun(tally.failed, tally.warned, tally.stopReason, ended);
}

void TfmScript::endRun(int failed, int warned, const QString& stopReason, const std::function<void()>& ended)
{
    restoreRunPage();
    cbShowType->setEditText(cbShowType->currentText().toUpper());
    if (!stopReason.isEmpty() || (failed > 0 && cbStopOnError->isChecked())) {
        // A stop on an error: every finished outcome has been committed with its row.
        p_napaka = true;
        fmMain.pExecuteScriptNapaka = true;
        if (!stopReason.isEmpty())
            message(nizStopped + stopReason);
        if (!fmMain.osOracle->connected()) {
            if (ended)
                ended();
            return;
        }
        listRows([this, ended] {
            showCurrentText();
            if (ended)
                ended();
        });
        return;
    }
    listRows([this, failed, warned, ended] {
        showCurrentText();
        commitRun([this, failed, warned, ended](const std::optional<oracle::RunAnswer>& committed) {
            const auto end = qScopeGuard([&ended] {
                if (ended)
                    ended();
            });
            if (committed && committed->failed()) {
                p_napaka = true;
                fmMain.pExecuteScriptNapaka = true;
                outcomeText = committed->error->text();
                showFailure(*committed);
                return;
            }
            fmMain.pExecuteScriptNapaka = failed > 0;
            if (failed > 0) {
                p_auto = false;
                message(nizNeuspesno);
            } else if (!p_auto) {
                message(warned > 0 ? nizUspesno + QStringLiteral("\n") + nizWarned.arg(warned) : nizUspesno);
            }
            edSkripta->clear();
        });
    });
}

void TfmScript::showEvent(QShowEvent* event)
{
    EditorWindow<QWidget>::showEvent(event);
    if (p_auto && !autoStarted_) {
        autoStarted_ = true;
        // Once the opening's reads have answered.
        QTimer::singleShot(0, this, [this] { whenFree([this] { unattendedRun(); }); });
    }
}

ScriptRunOutcome TfmScript::runUnattended(TfmMain& main, const QString& name, const QString& folder)
{
    auto* window = new TfmScript(main);
    fmScript = window;
    window->tbOpenFClick();
    window->edSkripta->setText(name);
    window->cbAllScripts->setEditText(name);
    main.currentScript = name;
    window->edDir->setText(folder);
    window->p_auto = true;
    // A window closed before its run ended has not run the script.
    ScriptRunOutcome outcome{true, QStringLiteral("the script runner was closed before the run ended")};
    QEventLoop loop;
    connect(window, &TfmScript::unattendedRunEnded, &loop, [window, &outcome, &main] {
        outcome.failed = main.pExecuteScriptNapaka;
        outcome.text = window->outcomeText;
    });
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
    return outcome;
}

void TfmScript::failUnattended(const QString& why)
{
    p_napaka = true;
    fmMain.pExecuteScriptNapaka = true;
    outcomeText = why;
    if (NoDisplay::active())
        tiClose->start();
}

void TfmScript::unattendedStep(const std::function<void()>& step)
{
    try {
        step();
        return;
    } catch (const oracle::OracleError& failure) {
        failUnattended(failure.text());
    } catch (const std::exception& failure) {
        failUnattended(QString::fromLocal8Bit(failure.what()));
    }
    fmMain.prompts().error(this, outcomeText);
    emit unattendedRunEnded();
}

// Unattended: the script's rows are counted; a script not yet stored is loaded, stored and run whole.
void TfmScript::unattendedRun()
{
    p_napaka = false;
    fmMain.pExecuteScriptNapaka = false;
    unattendedStep([this] {
        countRowsThen(fmMain.currentScript, [this](const oracle::RunAnswer& answer, int count) {
            unattendedStep([this, &answer, count] {
                if (answer.failed()) {
                    failUnattended(answer.error->text());
                    emit unattendedRunEnded();
                    return;
                }
                if (count > 0) {
                    outcomeText = nizSkrPrazna + fmMain.currentScript;
                    tiClose->start();
                    emit unattendedRunEnded();
                    return;
                }
                if (!loadFile()) {
                    failUnattended(nizFileMissing + currFile + QStringLiteral(".sql"));
                    emit unattendedRunEnded();
                    return;
                }
                putIntoTable([this](bool stored) {
                    unattendedStep([this, stored] {
                        if (!stored) {
                            failUnattended(nizNotStored);
                            message(nizNotStored);
                            emit unattendedRunEnded();
                            return;
                        }
                        tbRunClick();
                        whenFree([this] { unattendedStep([this] { unattendedRunAll(); }); });
                    });
                });
            });
        });
    });
}

void TfmScript::unattendedRunAll()
{
    runAll([this] { endUnattended(); });
}

void TfmScript::endUnattended()
{
    if (!p_napaka || NoDisplay::active())
        tiClose->start();
    emit unattendedRunEnded();
}
