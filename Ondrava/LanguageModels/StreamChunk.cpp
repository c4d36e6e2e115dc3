#include "StreamChunk.h"

#include "JSON.h"
#include "LLMError.h"
#include "ReceivedJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace {

QString qs(const nlohmann::json &value)
{
    const auto &s = value.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// An "index" member read as a whole number: models send numbers, texts and fractions.
void readIndex(const nlohmann::json &element, StreamChunk::CallFragment &fragment)
{
    if (!element.is_object())
        return;
    auto it = element.find("index");
    if (it == element.end())
        return;
    double number = 0;
    if (it->is_number()) {
        number = it->get<double>();
    } else if (it->is_string()) {
        QString text = qs(*it);
        text.remove(u',');
        bool ok = false;
        number = text.toDouble(&ok);
        if (!ok)
            return;
    } else {
        return;
    }
    // Not finite or beyond any 64-bit position: no defined place.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) {
        fragment.slot = StreamChunk::CallFragment::Slot::dropped;
        return;
    }
    fragment.slot = StreamChunk::CallFragment::Slot::at;
    fragment.index = qint64(std::trunc(number));
}

bool nonEmptyString(const nlohmann::json &object, const char *key, QString &out)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
        return false;
    out = qs(*it);
    return true;
}

} // namespace

void StreamChunk::clear()
{
    finishReason.reset();
    hasDelta = false;
    reasoning.clear();
    reasoningBytes = 0;
    content.clear();
    contentBytes = 0;
    calls.clear(); // keeps its room for the next payload
}

bool jsonNestingWithin(QByteArrayView text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

StreamChunk parseStreamChunk(QByteArrayView payload)
{
    StreamChunk chunk;
    if (!jsonNestingWithin(payload))
        throw LLMError(LLMError::Kind::server, QStringLiteral("stream line nested too deeply"));
    const auto object = parseReceivedJson(payload);
    if (!object.is_object())
        return chunk;

    if (auto error = object.find("error"); error != object.end() && error->is_object()) {
        auto message = error->find("message");
        const bool said = message != error->end() && message->is_string();
        const QString text = said ? qs(*message) : JSON::fromNlohmann(*error).value_or(JSON()).encodedString();
        LLMError failure(LLMError::Kind::server, text);
        if (said)
            failure.serviceWords = LLMError::readableWords(text);
        throw failure;
    }

    auto choices = object.find("choices");
    if (choices == object.end() || !choices->is_array() || choices->empty())
        return chunk;
    const auto &choice = choices->front();
    if (!choice.is_object())
        return chunk;
    if (auto reason = choice.find("finish_reason"); reason != choice.end() && reason->is_string())
        chunk.finishReason = qs(*reason);
    auto deltaIt = choice.find("delta");
    if (deltaIt == choice.end() || !deltaIt->is_object())
        return chunk;
    const auto &delta = *deltaIt;
    chunk.hasDelta = true;

    if (auto r = delta.find("reasoning_content"); r != delta.end() && r->is_string()) {
        chunk.reasoning = qs(*r);
        chunk.reasoningBytes = qsizetype(r->get_ref<const std::string &>().size());
    }
    if (auto c = delta.find("content"); c != delta.end() && c->is_string()) {
        chunk.content = qs(*c);
        chunk.contentBytes = qsizetype(c->get_ref<const std::string &>().size());
    }
    if (auto calls = delta.find("tool_calls"); calls != delta.end() && calls->is_array()) {
        for (const auto &element : *calls) {
            StreamChunk::CallFragment fragment;
            readIndex(element, fragment);
            fragment.hasMembers = element.is_object() && !element.empty();
            if (fragment.hasMembers) {
                nonEmptyString(element, "id", fragment.id);
                if (auto fn = element.find("function"); fn != element.end() && fn->is_object()) {
                    nonEmptyString(*fn, "name", fragment.name);
                    if (auto args = fn->find("arguments"); args != fn->end() && args->is_string()) {
                        fragment.arguments = qs(*args);
                        fragment.argumentBytes = qsizetype(args->get_ref<const std::string &>().size());
                    }
                }
            }
            chunk.calls.append(std::move(fragment));
        }
    }
    return chunk;
}
