// The reference of the start-up timing: a bare Qt Widgets window that says when it is first
// painted, so that what the machine's load costs any program is measured in the same run.
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!painted_) {
            painted_ = true;
            std::fputs("first screen painted\n", stderr);
            std::fflush(stderr);
        }
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Window window;
    window.resize(800, 600);
    window.show();
    return app.exec();
}
