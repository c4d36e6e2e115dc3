#include "PersistentRecord.h"

#include "ModelContext.h"

QVariant canonicalFieldValue(FieldType type, const QVariant &value)
{
    const bool empty = !value.isValid() || value.isNull();
    switch (type) {
    case FieldType::Text:
        return empty ? QVariant(QString()) : QVariant(value.toString());
    case FieldType::OptionalText:
        return empty ? QVariant() : QVariant(value.toString());
    case FieldType::Integer:
        return QVariant::fromValue<qint64>(empty ? 0 : value.toLongLong());
    case FieldType::OptionalInteger:
        return empty ? QVariant() : QVariant::fromValue<qint64>(value.toLongLong());
    case FieldType::Real:
        return QVariant(empty ? 0.0 : value.toDouble());
    case FieldType::OptionalReal:
        return empty ? QVariant() : QVariant(value.toDouble());
    case FieldType::Boolean:
        return QVariant(empty ? false : value.toBool());
    case FieldType::Time:
    case FieldType::OptionalTime:
        if (empty || !value.toDateTime().isValid())
            return QVariant();
        return QVariant(value.toDateTime());
    case FieldType::TextList:
        return QVariant(empty ? QStringList() : value.toStringList());
    }
    return value;
}

int ModelSchema::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name == name)
            return i;
    }
    return -1;
}

PersistentRecord::~PersistentRecord() = default;

void PersistentRecord::initialiseDefaults()
{
    const auto &fields = schema().fields;
    m_values.resize(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        m_values[i] = fields.at(i).defaultValue;
}

void PersistentRecord::initField(int index, const QVariant &value)
{
    m_values[index] = canonicalFieldValue(schema().fields.at(index).type, value);
}

void PersistentRecord::setField(int index, const QVariant &value)
{
    if (index < 0 || index >= m_values.size())
        return;
    QVariant canonical = canonicalFieldValue(schema().fields.at(index).type, value);
    if (m_values.at(index) == canonical && m_values.at(index).isValid() == canonical.isValid())
        return;
    m_values[index] = std::move(canonical);
    if (m_context)
        m_context->noteChanged(this, index);
}

QVariant PersistentRecord::field(const QString &name) const
{
    return field(schema().fieldIndex(name));
}

void PersistentRecord::setField(const QString &name, const QVariant &value)
{
    setField(schema().fieldIndex(name), value);
}

QDateTime PersistentRecord::localTime(int index) const
{
    QVariant &value = m_values[index];
    QDateTime time = value.toDateTime();
    if (time.isValid() && time.timeSpec() == Qt::UTC) {
        time = time.toLocalTime();
        value = QVariant(time); // the same instant: nobody is told of a change
    }
    return time;
}
