// Builds one visitor for std::visit out of several lambdas.
#pragma once

namespace tonerwise {

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace tonerwise
