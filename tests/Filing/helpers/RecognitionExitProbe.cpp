// Reads a blank picture on the filing's workers, then lets go of the recognizer, as the program
// does when it quits after filing a scan. The workers live on until the process ends. Tesseract
// warns of every model still loaded when its own caches go, on standard error once its debug
// file is none again (the recognizer's engines send it nowhere).
#include "TextOfFile.h"
#include "TextRecognizer.h"

#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <tesseract/baseapi.h>

int main()
{
    {
        const std::shared_ptr<TextRecognizer> recognizer = makeTextRecognizer();
        QImage blank(40, 30, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QtConcurrent::run(&TextOfFile::pool(), [&] { recognizer->lines(blank); }).waitForFinished();
    }
    tesseract::TessBaseAPI().SetVariable("debug_file", "");
    return 0;
}
