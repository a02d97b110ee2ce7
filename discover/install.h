#pragma once
// The discovery engine as every management set's: what a program that discovers calls at its
// start, without the engine's own declarations.

namespace kovra {

class DiscoverController;
class NetworkImages;

// Makes DiscoverController the engine of every management set: the program's start-up calls it
// once, and so does every test program or bench that discovers, before its first discovery.
// Installing it again changes nothing.
void installDiscovery();
// The set's engine (made now when the set has none yet), which installDiscovery installed.
DiscoverController& discoverController(NetworkImages& set);

}  // namespace kovra
