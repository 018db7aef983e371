#pragma once

#include <QDialog>

#include <bitset>
#include <functional>
#include <initializer_list>

class QAbstractButton;

// The editor's modal message box: a text, an icon by dialog type and a row of buttons captioned in the
// interface language ("SLO" Slovenian, anything else English). It returns the modal result of the button
// pressed.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp, mbPopravi };

// Modal results of the box's buttons.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 12,
};

// A set of buttons, e.g. TMsgDlgButtons{mbYes, mbNo}.
class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);

    bool contains(TMsgDlgBtn button) const { return bits_.test(button); }
    int size() const { return static_cast<int>(bits_.count()); }

private:
    std::bitset<10> bits_;
};

// The box itself, built empty and filled by ICreateMessageDialog.
class TMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);

    int helpContext() const { return helpContext_; }
    void setHelpContext(int context) { helpContext_ = context; }

    // Esc answers the cancel button; without one it does nothing.
    void reject() override;

    void setCancelButton(QAbstractButton* button) { cancelButton_ = button; }

protected:
    // Closing the box from its title bar answers Cancel.
    void closeEvent(QCloseEvent* event) override;

private:
    int helpContext_ = 0;
    QAbstractButton* cancelButton_ = nullptr;
};

// Builds the box, not yet shown; the caller owns it.
TMessageForm* ICreateMessageDialog(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons);

// Shows the box modally at (x, y) -- a negative coordinate keeps the centred one -- and returns the modal
// result of the button pressed. Without a display (NoDisplay) nothing is shown: the text is recorded and the
// answer is Cancel where the box has it, else No, else OK.
int IMessageDlgPos(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int x, int y,
                   int helpCtx);

// Shows the box modally, centred on the screen.
int IMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);

// The program's help for a help context, called by the box's Help button (the box stays open). Without
// a handler the button says that no help was found.
void setMessageDialogHelp(std::function<void(int helpContext)> handler);

// The layout measures of a box, from the average character width and the character height of its font.
struct TMessageMeasures {
    int horzMargin;
    int vertMargin;
    int horzSpacing;
    int vertSpacing;
    int buttonWidth;
    int buttonHeight;
    int buttonSpacing;
};
TMessageMeasures messageMeasures(int averageCharWidth, int charHeight);
