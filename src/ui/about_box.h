#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace telvano {

class AutoSizeLabel;
class BevelFrame;

// The about window: what the tool is for, the credits and a link to a page
// about the converter; on request the help text, in the same window. It has
// two views: the credits (help text hidden, Help enabled), and the help
// (the text covers the credits, Help disabled). Every display begins with
// the credits.
class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  // Opens a web address; injected so tests see the address instead of a
  // browser starting.
  using LinkOpener = std::function<void(const QUrl&)>;

  explicit TAboutBox(QWidget* parent = nullptr, LinkOpener openLink = {});

  void Label3Click();
  void Label3MouseEnter();
  void Label3MouseLeave();
  void Button1Click();
  void Memo1Click();
  void FormClose();

  // The controls, in the order the form declares them.
  AutoSizeLabel* Label1;
  AutoSizeLabel* Label2;
  AutoSizeLabel* Label3;
  QPushButton* BitBtn1;
  AutoSizeLabel* Label4;
  AutoSizeLabel* Label5;
  BevelFrame* Bevel1;
  BevelFrame* Bevel2;
  QLabel* Image1;
  QPushButton* Button1;
  QPlainTextEdit* Memo1;
  AutoSizeLabel* Label6;
  // "version 1.1.0", in the free space between the two bevels.
  AutoSizeLabel* VersionLabel;

  // Every way of closing (OK, the close button, Escape) passes here.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();

  LinkOpener openLink_;
};

inline constexpr const char* kAboutCaption = "About this program";
inline constexpr const char* kDesignerCredit = "by the converter's designer";
inline constexpr const char* kAuthorCredit = "Author:  the Telvano developers";

}  // namespace telvano
