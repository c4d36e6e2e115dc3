#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// One message of a Qt translation file (.ts).
struct TranslationMessage
{
    QString context;
    QString source;
    // The first location, "absolute path:line", the path resolved from the file's folder.
    QString where;
    bool numerus = false;
    QStringList forms;
    // The translation as written; of a count text, its forms one after another.
    QString translation;
    // A translation that is neither unfinished, obsolete nor vanished, and not empty.
    bool translated = false;
};

// The messages of the .ts file at `path`; *ok is false, with `error` saying why, when it cannot
// be read or is no well-formed XML.
inline QList<TranslationMessage> readTranslationFile(const QString &path, bool *ok, QString *error = nullptr)
{
    QList<TranslationMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        if (error)
            *error = file.errorString();
        return messages;
    }
    const QDir base = QFileInfo(path).absoluteDir();
    QXmlStreamReader xml(&file);
    QString context;
    TranslationMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == u"message") {
            message = {context, {}, {}, xml.attributes().value(QLatin1String("numerus")) == u"yes", {}, {}, false};
        } else if (xml.isStartElement() && xml.name() == u"source") {
            message.source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == u"location" && message.where.isEmpty()) {
            const auto attributes = xml.attributes();
            message.where = QDir::cleanPath(base.absoluteFilePath(attributes.value(QLatin1String("filename")).toString()))
                            + u':' + attributes.value(QLatin1String("line")).toString();
        } else if (xml.isStartElement() && xml.name() == u"translation") {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            QString text;
            while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == u"translation")) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"numerusform") {
                    message.forms << xml.readElementText();
                    text += message.forms.last();
                } else if (xml.isCharacters()) {
                    text += xml.text();
                }
            }
            message.translation = text;
            message.translated = type != u"unfinished" && type != u"obsolete" && type != u"vanished"
                                 && !text.trimmed().isEmpty();
        } else if (xml.isEndElement() && xml.name() == u"message") {
            messages << message;
        }
    }
    *ok = !xml.hasError();
    if (!*ok && error)
        *error = xml.errorString();
    return messages;
}
