#pragma once
// One value of a result row, read as text, float or integer.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace vantro {

class Field {
public:
    Field() = default;
    Field(QString name, QVariant value) : name_(std::move(name)), value_(std::move(value)) {}

    const QString &Name() const { return name_; }
    bool IsNull() const { return value_.isNull() || !value_.isValid(); }
    // Integers in decimal; NUMERIC and floating values in their shortest form
    // (at most 15 significant digits) with the regional decimal separator;
    // TIME as the long time, DATE as the short date, TIMESTAMP as both with a
    // blank between; NULL as empty text.
    QString AsText() const;
    // NULL reads as 0; text converts with the regional separator; text that
    // is not a number raises DatabaseError.
    double AsFloat() const;
    long long AsInteger() const;
    // A TIMESTAMP column; NULL reads as none. Any other type raises
    // DatabaseError.
    std::optional<QDateTime> AsDateTime() const;
    const QVariant &Raw() const { return value_; }

private:
    QString name_;
    QVariant value_;
};

} // namespace vantro
