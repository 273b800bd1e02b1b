// The player window: opening a movie, playing it, and converting it into an AVI video. Its
// behaviour lies in its event handlers; the state they share lives at the level of this unit,
// held once for the program's one window.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "AviWriter_2.h"
#include "SwfFileInfo.h"
#include "app/BevelPanel.h"
#include "app/UserDialogs.h"

class FlashControlHost;
class LinkLabel;
class QComboBox;
class QLabel;
class QPushButton;
class TrackBar;

class Tfrm_Orvanel : public QWidget {
  public:
    // Builds the window from its layout and runs FormCreate. firstArgument is the first
    // command-line argument, opened on the first tick of Timer2.
    explicit Tfrm_Orvanel(QString firstArgument = {});
    ~Tfrm_Orvanel() override;

    // The window's outer size, its frame included.
    QSize OuterSize() const;
    void SetOuterWidth(int width);
    void SetOuterHeight(int height);
    // Places the panels, and everything in them, by their alignment.
    void Realign();

    void UpdateCompressorList();

    // Event handlers, named after their control and event.
    void FormCreate(QObject* Sender);
    void Timer2Timer(QObject* Sender);
    void Label2Click(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void TrackBar1Change(QObject* Sender);
    void Button4Click(QObject* Sender);
    void ComboBox2Change(QObject* Sender);
    void Button5Click(QObject* Sender);
    void Button6Click(QObject* Sender);

    // The controls, as the layout names them.
    BevelPanel* Panel2 = nullptr;  // button bar
    BevelPanel* Panel5 = nullptr;  // compression panel, hidden until "Convert"
    BevelPanel* Panel3 = nullptr;  // playback bar
    BevelPanel* Panel1 = nullptr;  // movie area
    QPushButton* Button1 = nullptr;
    QPushButton* Button4 = nullptr;
    LinkLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    BevelPanel* Panel4 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    BevelPanel* Panel6 = nullptr;
    TrackBar* TrackBar1 = nullptr;
    BevelPanel* Panel7 = nullptr;  // status line
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    std::unique_ptr<TAviWriter_2> AviWriter1;
    FileDialogOptions OpenDialog1;
    FileDialogOptions SaveDialog1;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void LoadLayout();
    void ConnectHandlers();
    // The frame around the client area, as known when the window was created.
    QSize FrameSize() const;

    QString firstArgument_;
    QSize client_;
    AlignedChildren aligned_;
    QSize frame_;
};

// The program's one window; OpenMovie reaches the window through it.
extern Tfrm_Orvanel* frm_Orvanel;

// Opens the movie at path in the window; a file whose header cannot be read changes nothing.
void OpenMovie(const std::string& Path);

// The window's state, shared by its handlers.
extern TSwfHeader MovieHeader;
extern int FrameExtraWidth;   // outer width of the window minus Panel1's width
extern int FrameExtraHeight;  // outer height minus Panel1's height, without the compression panel
extern int MovieWidth;        // stage size in pixels
extern int MovieHeight;
extern int MovieFrameRate;  // whole frames per second
extern int MovieFrameCount;
extern int MovieFileSize;               // the length stored in the header
extern FlashControlHost* FlashControl;  // the control showing the open movie, or none
extern bool MovieLoaded;                // FlashControl shows a movie
extern bool SliderUpdating;             // the program itself is moving TrackBar1
