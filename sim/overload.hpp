#pragma once
// One callable out of several lambdas, for std::visit over a variant.

namespace vardeck {

template <class... Fs>
struct Overload : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overload(Fs...) -> Overload<Fs...>;

}  // namespace vardeck
