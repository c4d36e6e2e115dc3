// The formatter against the public JSON parsing test suite (fixtures/json-test-suite, MIT):
// every y_ text is accepted and keeps its value, every n_ text is refused. The suite's
// implementation-defined i_ texts are left out.
#include "FormatterModel.h"
#include "JsonYaml.h"
#include "TestPaths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

QList<std::pair<QString, QString>> suite()
{
    QList<std::pair<QString, QString>> out;
    QFile file(TestPaths::source(u"tests/Utilities/fixtures/json-test-suite/parsing.json"));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = all.begin(); it != all.end(); ++it)
        out.append({it.key(), it.value().toString()});
    // The two large texts of the suite, built rather than stored.
    out.append({u"n_structure_100000_opening_arrays.json"_qs, QString(100000, u'[')});
    out.append({u"n_structure_open_array_object.json"_qs, QStringLiteral("[{\"\":").repeated(50000) + u'\n'});
    return out;
}

bool refused(const std::variant<QString, FormatFailure> &result)
{
    return std::holds_alternative<FormatFailure>(result);
}

// YAML output read back as compact JSON (a flow mapping would be taken for JSON by the formatter).
QString yamlAsJson(const std::variant<QString, FormatFailure> &yaml)
{
    if (refused(yaml))
        return u"<refused>"_qs;
    const auto parsed = JsonYaml::parse(std::get<QString>(yaml), JsonYaml::Kind::yaml);
    if (!std::holds_alternative<YamlNode::Ptr>(parsed))
        return u"<unreadable>"_qs;
    std::string out;
    JsonYaml::writeJSON(*std::get<YamlNode::Ptr>(parsed), false, 0, 0, out);
    return QString::fromStdString(out);
}

} // namespace

TEST(JsonTestSuite, AcceptsEveryValidTextAndRefusesEveryInvalidOne)
{
    const auto cases = suite();
    ASSERT_GE(cases.size(), 280);
    // Duplicate keys are refused on purpose: the user is told rather than one value dropped.
    const QStringList duplicateKeys = {u"y_object_duplicated_key.json"_qs, u"y_object_duplicated_key_and_value.json"_qs};
    QStringList wrong;
    int valid = 0, invalid = 0;
    for (const auto &[name, input] : cases) {
        const bool json = JsonYaml::detect(input) == JsonYaml::Kind::json;
        if (name.startsWith(u"y_")) {
            ++valid;
            const auto pretty = FormatterModes::apply(FormatterMode::pretty, input, 2);
            const auto minified = FormatterModes::apply(FormatterMode::minify, input, 2);
            const auto yaml = FormatterModes::apply(FormatterMode::toYAML, input, 2);
            if (duplicateKeys.contains(name)) {
                if (!refused(pretty))
                    wrong << u"accepted "_qs + name;
                continue;
            }
            if (refused(pretty) || refused(minified) || refused(yaml)) {
                wrong << u"refused "_qs + name;
                continue;
            }
            // The output means what the input meant.
            const QByteArray out = std::get<QString>(minified).toUtf8(), in = input.toUtf8();
            if (json && nlohmann::json::parse(out.begin(), out.end()) != nlohmann::json::parse(in.begin(), in.end()))
                wrong << u"changed "_qs + name + u" → "_qs + QString::fromUtf8(out);
        } else {
            ++invalid;
            const bool parsed = std::holds_alternative<YamlNode::Ptr>(JsonYaml::parse(input, JsonYaml::Kind::json));
            if (parsed || (json && !refused(FormatterModes::apply(FormatterMode::pretty, input, 2))))
                wrong << u"accepted "_qs + name;
        }
    }
    EXPECT_EQ(valid, 95);
    EXPECT_EQ(invalid, 188);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

TEST(JsonTestSuite, EscapedEmojiAndNonCharacters)
{
    EXPECT_EQ(std::get<QString>(FormatterModes::apply(FormatterMode::minify, uR"({"emoji": "\ud83d\ude00"})"_qs, 2)),
              u"{\"emoji\":\"😀\"}"_qs);
    const QString emoji = uR"({"emoji": "\ud83d\ude00"})"_qs;
    EXPECT_EQ(yamlAsJson(FormatterModes::apply(FormatterMode::toYAML, emoji, 2)), u"{\"emoji\":\"😀\"}"_qs);
    // Escaped U+FFFE and U+10FFFE, a literal U+FFFF and an unescaped DEL survive both ways.
    const QString noncharacters = uR"(["\uFFFE", "\uDBFF\uDFFE", ")"_qs + QChar(0xFFFF) + u"\x7f\"]"_qs;
    const auto minified = FormatterModes::apply(FormatterMode::minify, noncharacters, 2);
    ASSERT_FALSE(refused(minified));
    EXPECT_EQ(std::get<QString>(minified), u"[\""_qs + QChar(0xFFFE) + u"\",\""_qs + QString::fromUcs4(U"\U0010FFFE") + u"\",\""_qs
                                               + QChar(0xFFFF) + u"\x7f\"]"_qs);
    EXPECT_EQ(yamlAsJson(FormatterModes::apply(FormatterMode::toYAML, noncharacters, 2)), std::get<QString>(minified));
    // A key apart from its colon by a line break, and one over 1024 characters, stay keys.
    const QString longKey(2000, u'k');
    EXPECT_EQ(std::get<QString>(FormatterModes::apply(FormatterMode::minify, u"{\"a\"\n: 1, \""_qs + longKey + u"\": 2}"_qs, 2)),
              u"{\"a\":1,\""_qs + longKey + u"\":2}"_qs);
}
