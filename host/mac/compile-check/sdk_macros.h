// The two readings of apple_sdk.h.
//
// Declare mode (default; Linux): it declares the Apple API subset that
// GNUstep lacks, so host/mac/*.mm can be type-checked here.
//
// Check mode (VELTO_SDK_CHECK=1; on a Mac, after the real SDK headers): every
// declaration is re-stated against the SDK's own declaration and must match it.
//   - a class or category becomes a subclass that redeclares the methods and
//     properties: a different parameter, result or block type is
//     -Woverriding-method-mismatch, a different property type
//     -Wincompatible-property-type (both made errors by the build);
//   - a protocol becomes a class adopting the real protocol that redeclares
//     its methods: the same warnings;
//   - C functions and typedefs are plain redeclarations: C++ refuses a
//     conflicting one;
//   - enumerators are compared with the SDK's in a constant expression, an
//     enum's underlying type and a struct's field types with std::is_same,
//     a struct's size with sizeof.
// A name the SDK does not have at all fails in check mode too ("unknown
// class", "use of undeclared identifier").
#pragma once

#include <type_traits>

#if defined(VELTO_SDK_CHECK) && VELTO_SDK_CHECK

#define VELTO_CLASS(name, super) @interface VeltoCheck_##name : name
#define VELTO_CATEGORY(name, category) @interface VeltoCheck_##name##_##category : name
#define VELTO_PROTOCOL(name) @interface VeltoCheck_##name : NSObject <name>
#define VELTO_REQUIRED
#define VELTO_OPTIONAL
// The SDK's enum types and values.
// Both sides as unsigned long long: equal values stay equal, negative ones included.
template <class Sdk, class Declared>
constexpr unsigned long long velto_sdk_value(Sdk sdk, Declared ours) {
  return static_cast<unsigned long long>(sdk) == static_cast<unsigned long long>(ours)
             ? static_cast<unsigned long long>(ours)
             : throw "the declared value differs from the SDK's";
}
#define VELTO_ENUM_BEGIN(type, name)                                                      \
  static_assert(std::is_same_v<std::underlying_type_t<name>, type>, #name ": underlying type"); \
  enum class VeltoCheck_##name : unsigned long long {
#define VELTO_CONSTANTS_BEGIN(tag) enum class VeltoCheck_##tag : unsigned long long {
#define VELTO_OPTIONS_BEGIN(tag, type) enum class VeltoCheck_##tag : unsigned long long {
#define VELTO_VALUE(name, value) name = velto_sdk_value(::name, value),
#define VELTO_ENUM_END };
// A C struct: each field's type, then the size.
#define VELTO_STRUCT_BEGIN(name) struct VeltoCheck_##name {
#define VELTO_FIELD(name, type, field) \
  type field;                          \
  static_assert(std::is_same_v<decltype(name::field), type>, #name "::" #field);
#define VELTO_STRUCT_END(name) \
  };                           \
  static_assert(sizeof(VeltoCheck_##name) == sizeof(name), #name ": size");

#else

#define VELTO_CLASS(name, super) @interface name : super
#define VELTO_CATEGORY(name, category) @interface name (category)
#define VELTO_PROTOCOL(name) @protocol name <NSObject>
#define VELTO_REQUIRED @required
#define VELTO_OPTIONAL @optional
#define VELTO_ENUM_BEGIN(type, name) typedef NS_ENUM(type, name) {
#define VELTO_CONSTANTS_BEGIN(tag) enum {
#define VELTO_OPTIONS_BEGIN(tag, type) enum : type {
#define VELTO_VALUE(name, value) name = value,
#define VELTO_ENUM_END };
#define VELTO_STRUCT_BEGIN(name) struct name {
#define VELTO_FIELD(name, type, field) type field;
#define VELTO_STRUCT_END(name) \
  };                           \
  typedef struct name name;

#endif

// A constant the SDK defines as a macro (kqueue's, fcntl's): a constexpr
// variable here, a compile-time comparison in check mode.
#if defined(VELTO_SDK_CHECK) && VELTO_SDK_CHECK
#define VELTO_DEFINE(type, name, value) static_assert((name) == (value), #name ": the SDK's value differs");
#else
#define VELTO_DEFINE(type, name, value) inline constexpr type name = value;
#endif
