#include "SSEAccumulator.h"

#include <cmath>

namespace {

QByteArrayView trimmed(QByteArrayView line)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isSpace(line[begin]))
        ++begin;
    while (end > begin && isSpace(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

QString qs(const nlohmann::json &value)
{
    const auto &s = value.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The whole part of an "index" member, or none when it cannot name a position.
std::optional<qint64> indexOf(const nlohmann::json &element, qint64 callCount, bool &present)
{
    present = false;
    if (!element.is_object())
        return callCount;
    auto it = element.find("index");
    if (it == element.end())
        return callCount;
    double number = 0;
    if (it->is_number()) {
        number = it->get<double>();
    } else if (it->is_string()) {
        QString text = qs(*it);
        text.remove(u',');
        bool ok = false;
        number = text.toDouble(&ok);
        if (!ok)
            return callCount;
    } else {
        return callCount;
    }
    present = true;
    // Not finite or beyond any 64-bit position: no defined place, so the fragment is dropped.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(number));
}

} // namespace

void SSEAccumulator::grow(qsizetype bytes)
{
    m_replyBytes += bytes;
    if (m_replyBytes > m_limits.maxReplyBytes)
        throw LLMError(LLMError::Kind::server, QStringLiteral("reply too large"));
}

QList<StreamEvent> SSEAccumulator::feed(QByteArrayView rawLine)
{
    if (rawLine.size() > m_limits.maxLineBytes)
        throw LLMError(LLMError::Kind::server, QStringLiteral("stream line too long"));
    const QByteArrayView line = trimmed(rawLine);
    if (!line.startsWith("data:"))
        return {};
    QByteArrayView payload = line.sliced(5);
    while (!payload.isEmpty() && (payload.front() == ' ' || payload.front() == '\t'))
        payload = payload.sliced(1);
    while (!payload.isEmpty() && (payload.back() == ' ' || payload.back() == '\t'))
        payload.chop(1);
    if (payload == "[DONE]") {
        m_done = true;
        return {};
    }

    const auto object = nlohmann::json::parse(payload.begin(), payload.end(), nullptr, false);
    if (!object.is_object())
        return {};

    if (auto error = object.find("error"); error != object.end() && error->is_object()) {
        auto message = error->find("message");
        const QString text = message != error->end() && message->is_string()
                                 ? qs(*message)
                                 : JSON::fromNlohmann(*error).value_or(JSON()).encodedString();
        throw LLMError(LLMError::Kind::server, text);
    }

    auto choices = object.find("choices");
    if (choices == object.end() || !choices->is_array() || choices->empty())
        return {};
    const auto &choice = choices->front();
    if (!choice.is_object())
        return {};
    if (auto reason = choice.find("finish_reason"); reason != choice.end() && reason->is_string())
        m_finish = qs(*reason);
    auto deltaIt = choice.find("delta");
    if (deltaIt == choice.end() || !deltaIt->is_object())
        return {};
    const auto &delta = *deltaIt;

    QList<StreamEvent> events;
    if (auto r = delta.find("reasoning_content"); r != delta.end() && r->is_string() && !r->get_ref<const std::string &>().empty()) {
        grow(qsizetype(r->get_ref<const std::string &>().size()));
        const QString fragment = qs(*r);
        m_reasoning += fragment;
        events.append(StreamEvent::reasoning(fragment));
    }
    if (auto c = delta.find("content"); c != delta.end() && c->is_string() && !c->get_ref<const std::string &>().empty()) {
        grow(qsizetype(c->get_ref<const std::string &>().size()));
        const QString fragment = qs(*c);
        m_text += fragment;
        events.append(StreamEvent::text(fragment));
    }
    if (auto calls = delta.find("tool_calls"); calls != delta.end() && calls->is_array()) {
        for (const auto &element : *calls) {
            bool present = false;
            const auto index = indexOf(element, qint64(m_calls.size()), present);
            if (!index || *index < 0 || *index > m_limits.maxToolCallIndex)
                continue;
            auto it = m_calls.find(*index);
            if (it == m_calls.end()) {
                if (int(m_calls.size()) >= m_limits.maxToolCalls)
                    throw LLMError(LLMError::Kind::server, QStringLiteral("too many tool calls"));
                it = m_calls.emplace(*index, Partial{}).first;
            }
            Partial &partial = it->second;
            if (!element.is_object() || element.empty())
                continue;
            if (auto id = element.find("id"); id != element.end() && id->is_string() && !id->get_ref<const std::string &>().empty())
                partial.id = qs(*id);
            auto fn = element.find("function");
            if (fn == element.end() || !fn->is_object())
                continue;
            if (auto name = fn->find("name"); name != fn->end() && name->is_string() && !name->get_ref<const std::string &>().empty())
                partial.name = qs(*name);
            if (auto args = fn->find("arguments"); args != fn->end() && args->is_string()) {
                grow(qsizetype(args->get_ref<const std::string &>().size()));
                partial.args += qs(*args);
            }
        }
    }
    return events;
}

StreamEvent SSEAccumulator::finish() const
{
    QList<ToolCall> calls;
    for (const auto &[index, partial] : m_calls) {
        if (partial.name.isEmpty())
            continue;
        ToolCall call;
        call.id = partial.id.isEmpty() ? QStringLiteral("call_%1").arg(index) : partial.id;
        call.type = QStringLiteral("function");
        call.function.name = partial.name;
        bool blank = true;
        for (QChar c : partial.args) {
            if (!c.isSpace() || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85)
                || c == QChar(0x2028) || c == QChar(0x2029)) {
                blank = false;
                break;
            }
        }
        call.function.arguments = blank ? QStringLiteral("{}") : partial.args;
        calls.append(call);
    }
    const auto message = ChatMessage::assistant(m_text, calls.isEmpty() ? std::nullopt : std::optional(calls),
                                                m_reasoning.isEmpty() ? std::nullopt : std::optional(m_reasoning));
    return StreamEvent::done(message, m_finish);
}
