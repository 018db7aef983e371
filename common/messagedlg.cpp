/*
 * Builds and runs a modal message box whose layout follows from the font and whose buttons come
 * from a table. IMessageDlg forwards to IMessageDlgPos, which answers at once without a display,
 * and otherwise has ICreateMessageDialog fill a TMessageForm, sets its help context and position,
 * and runs it. A click ends the form with the button's modal result, which exec() returns; Help
 * instead leaves the box open and calls the handler that setMessageDialogHelp stored for all
 * boxes.
 */
#include "common/messagedlg.h"

#include "common/interfacelanguage.h"
#include "platform/app/nodisplay.h"
#include "platform/app/programtitle.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The captions are UTF-8, with & before the shortcut letter. The result of the Help row is not
// used, as that button does not end the box.
struct ButtonKind {
    const char* name;
    const char* english;
    const char* slovenian;
    int modalResult;
};

// Indexed by TMsgDlgBtn. Popravi answers like Retry.
const ButtonKind buttonKinds[] = {
    {"Yes", "&Yes", "&Da", mrYes},
    {"No", "&No", "&Ne", mrNo},
    {"OK", "&OK", "&OK", mrOk},
    {"Cancel", "&Cancel", "&Prekliči", mrCancel},
    {"Abort", "&Abort", "Pre&kini", mrAbort},
    {"Retry", "&Repeat", "Po&novi", mrRetry},
    {"Ignore", "&Ignore", "Prez&ri", mrIgnore},
    {"All", "A&ll", "&Vse", mrAll},
    {"Help", "&Help", "Po&moč", mrNone},
    {"Popravi", "&Edit", "&Popravi", mrRetry},
};

constexpr int iconSize = 32;

// A static inside the function is built on first use, so a handler can be set even while other
// files' globals are still being initialised.
std::function<void(int)>& helpHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

void showHelp(QWidget* box, int context)
{
    if (helpHandler())
        helpHandler()(context);
    else
        QMessageBox::information(box, programTitle(), QString("No help found for context %1.").arg(context));
}

// a * b / c rounded to the nearest integer.
int mulDiv(int a, int b, int c)
{
    // Adding c before dividing by 2c rounds halves up: 10 * 7 / 4 is 17.5, computed as (140 + 4) /
    // 8 = 18. The 2LL makes the product 64-bit, so it cannot overflow int. This rounding holds for
    // non-negative a * b and positive c.
    return static_cast<int>((2LL * a * b + c) / (2LL * c));
}

QStyle::StandardPixmap iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case mtCustom:
        break;
    }
    return QStyle::SP_CustomBase;
}

// The first button of `order` that the set holds.
std::optional<TMsgDlgBtn> firstIn(const TMsgDlgButtons& buttons, std::initializer_list<TMsgDlgBtn> order)
{
    // The order of the list decides, not the order of the enum.
    for (TMsgDlgBtn button : order)
        if (buttons.contains(button))
            return button;
    return std::nullopt;
}

} // namespace

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    // A button named twice sets the same bit, so size() counts it once.
    for (TMsgDlgBtn button : buttons)
        bits_.set(button);
}

TMessageForm::TMessageForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
}

void TMessageForm::reject()
{
    // Clicking the button, rather than calling QDialog::reject(), makes Esc return that button's
    // own result, such as mrNo in a Yes/No box.
    if (cancelButton_ != nullptr)
        cancelButton_->click();
}

void TMessageForm::closeEvent(QCloseEvent* event)
{
    // This must come before the base class: QDialog::closeEvent calls reject() on a visible
    // dialog, which would click the cancel button and answer mrNo in a Yes/No box. The result is
    // mrCancel even when the box has no Cancel button.
    if (isVisible())
        done(mrCancel);
    QDialog::closeEvent(event);
}

// Scales by quarters of the character width and eighths of its height, in the field order of
// TMessageMeasures. With u = 6 and h = 13 the margins are 12 and 13, the spacings 15 and 16, and a
// button is 75 by 23 with a gap of 6.
TMessageMeasures messageMeasures(int u, int h)
{
    return {mulDiv(8, u, 4),  mulDiv(8, h, 8),  mulDiv(10, u, 4), mulDiv(10, h, 8),
            mulDiv(50, u, 4), mulDiv(14, h, 8), mulDiv(4, u, 4)};
}

TMessageForm* ICreateMessageDialog(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons)
{
    auto* form = new TMessageForm;
    form->setWindowTitle(programTitle());
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    form->setPalette(palette);
    form->setAutoFillBackground(true);

    const QFontMetrics metrics(form->font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const TMessageMeasures m = messageMeasures(metrics.horizontalAdvance(letters) / 52, metrics.height());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The text wraps at half the screen's width; the zero height sets no limit, as the returned
    // rectangle grows with the lines.
    const QRect textRect = metrics.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                                Qt::TextWordWrap | Qt::TextExpandTabs, msg);
    const bool hasIcon = dlgType != mtCustom;
    int textAreaWidth = textRect.width();
    int textAreaHeight = textRect.height();
    if (hasIcon) {
        textAreaWidth += m.horzSpacing + iconSize;
        // A one-line text is lower than the icon, and the buttons would otherwise overlap it.
        textAreaHeight = std::max(textAreaHeight, iconSize);
    }

    const int count = buttons.size();
    // The test for zero keeps an empty row from getting the negative width of one missing gap.
    // Three buttons of 75 with gaps of 6 take 237.
    const int groupWidth = count == 0 ? 0 : count * m.buttonWidth + (count - 1) * m.buttonSpacing;
    const int clientWidth = std::max(textAreaWidth, groupWidth) + 2 * m.horzMargin;
    const int clientHeight = textAreaHeight + m.buttonHeight + m.vertSpacing + 2 * m.vertMargin;
    form->resize(clientWidth, clientHeight);
    form->move(screen.x() + screen.width() / 2 - clientWidth / 2, screen.y() + screen.height() / 2 - clientHeight / 2);

    if (hasIcon) {
        auto* image = new QLabel(form);
        image->setObjectName("Image");
        image->setGeometry(m.horzMargin, m.vertMargin, iconSize, iconSize);
        image->setPixmap(form->style()->standardIcon(iconOf(dlgType), nullptr, form).pixmap(iconSize, iconSize));
    }

    auto* message = new QLabel(form);
    message->setObjectName("Message");
    // Plain text matches how the message was measured and shows tags in it literally.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setText(msg);
    // The difference is zero without an icon; with one it is the icon plus its spacing, which
    // moves the text to the right of it.
    message->setGeometry(textAreaWidth - textRect.width() + m.horzMargin, m.vertMargin, textRect.width(),
                         textRect.height());

    // With Yes, No and Cancel, Enter answers Yes and Esc Cancel; a lone OK serves as both. When no
    // candidate is in the set, the optional stays empty and equals no button below.
    const std::optional<TMsgDlgBtn> defaultButton = firstIn(buttons, {mbOK, mbYes, mbRetry});
    const std::optional<TMsgDlgBtn> cancelButton = firstIn(buttons, {mbCancel, mbNo, mbIgnore, mbOK});
    const bool slovenian = isSlovenian();
    int x = (clientWidth - groupWidth) / 2;
    const int top = textAreaHeight + m.vertMargin + m.vertSpacing;
    // The buttons stand in enum order, whatever order the caller wrote, and buttonKinds must keep
    // that same order.
    for (int index = mbYes; index <= mbPopravi; ++index) {
        const auto kind = static_cast<TMsgDlgBtn>(index);
        if (!buttons.contains(kind))
            continue;
        const ButtonKind& spec = buttonKinds[index];
        auto* button = new QPushButton(QString::fromUtf8(slovenian ? spec.slovenian : spec.english), form);
        button->setObjectName(spec.name);
        button->setGeometry(x, top, m.buttonWidth, m.buttonHeight);
        x += m.buttonWidth + m.buttonSpacing;
        if (kind == mbHelp) {
            QObject::connect(button, &QPushButton::clicked, form, [form] { showHelp(form, form->helpContext()); });
        } else {
            const int result = spec.modalResult;
            QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
        }
        if (kind == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
        if (kind == cancelButton)
            form->setCancelButton(button);
    }
    return form;
}

int IMessageDlgPos(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int x, int y, int helpCtx)
{
    if (NoDisplay::active()) {
        // Nobody is there to answer: the text is kept and the box answers as its most cautious button.
        NoDisplay::record(msg);
        // This answer is given before any widget is created.
        if (buttons.contains(mbCancel))
            return mrCancel;
        if (buttons.contains(mbNo))
            return mrNo;
        return buttons.contains(mbOK) ? mrOk : mrNone;
    }
    // The form has no parent, so nothing else would delete it.
    const std::unique_ptr<TMessageForm> form(ICreateMessageDialog(msg, dlgType, buttons));
    form->setHelpContext(helpCtx);
    if (x >= 0)
        form->move(x, form->y());
    if (y >= 0)
        form->move(form->x(), y);
    return form->exec();
}

int IMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx)
{
    return IMessageDlgPos(msg, dlgType, buttons, -1, -1, helpCtx);
}

void setMessageDialogHelp(std::function<void(int helpContext)> handler)
{
    // An empty handler brings back the built-in "No help found" message.
    helpHandler() = std::move(handler);
}
