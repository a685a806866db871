#include "base/json/value.h"

namespace vantrel::json {

OrderedValue to_ordered(const Value& value) {
    switch (value.type()) {
        case Value::value_t::object: {
            OrderedValue out = OrderedValue::object();
            for (auto member = value.begin(); member != value.end(); ++member)
                out[member.key()] = to_ordered(member.value());
            return out;
        }
        case Value::value_t::array: {
            OrderedValue out = OrderedValue::array();
            for (const auto& element : value) out.push_back(to_ordered(element));
            return out;
        }
        case Value::value_t::string:
            return value.get_ref<const std::string&>();
        case Value::value_t::boolean:
            return value.get<bool>();
        case Value::value_t::number_integer:
            return value.get<std::int64_t>();
        case Value::value_t::number_unsigned:
            return value.get<std::uint64_t>();
        case Value::value_t::number_float:
            return value.get<double>();
        case Value::value_t::binary:
            return OrderedValue::binary(value.get_binary());
        case Value::value_t::null:
        case Value::value_t::discarded:
            break;
    }
    return nullptr;
}

}  // namespace vantrel::json
