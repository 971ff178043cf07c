/*
 * Sorts the registry's implemented interfaces into two lists and joins them, with the publisher's
 * own interface placed last.
 */
#include "server/wsdl/PublishedPortTypes.h"

#include "server/wsdl/WSDLPub.h"

namespace glossix::web {

std::vector<InterfaceEntry> PublishedPortTypes() {
  std::vector<InterfaceEntry> listed;
  std::vector<InterfaceEntry> publisher;
  for (InterfaceEntry& e : InvRegistry().Interfaces()) {
    // Interfaces without an implementing class go into neither list.
    if (e.implementation == nullptr) continue;
    (e.info == &IWSDLPublishInfo() ? publisher : listed).push_back(std::move(e));
  }
  // Appending after the loop keeps registry order for every other entry.
  listed.insert(listed.end(), publisher.begin(), publisher.end());
  return listed;
}

}  // namespace glossix::web
