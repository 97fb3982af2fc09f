/*
 * Keeps callbacks in maps by key and hands back copies of them, or an empty function for an
 * unknown key, so a caller tests the result before calling it. Commands and publish steps are only
 * looked up here and left to the caller to run; start-up work is run from here, place by place.
 */
#include "core/registry.h"

namespace vrn_main {

namespace {
template <class Map>
void setOrRemove(Map& map, const QString& key, std::function<void()> fn)
{
    // An empty function is never stored, so a key in the map means there is something to call;
    // CommandItems and PublishStepCaptions list keys on that ground.
    if (fn)
        map[key] = std::move(fn);
    else
        map.erase(key);
}

template <class Map>
std::function<void()> find(const Map& map, const QString& key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::function<void()>() : it->second;
}
} // namespace

void Registry::SetCommand(const QString& item, std::function<void()> command)
{
    setOrRemove(commands_, item, std::move(command));
}

std::function<void()> Registry::Command(const QString& item) const { return find(commands_, item); }

std::vector<QString> Registry::CommandItems() const
{
    std::vector<QString> items;
    items.reserve(commands_.size());
    for (const auto& [item, command] : commands_)
        items.push_back(item);
    return items;
}

void Registry::SetPublishStep(const QString& caption, std::function<void()> write)
{
    setOrRemove(publishSteps_, caption, std::move(write));
}

std::function<void()> Registry::PublishStep(const QString& caption) const
{
    return find(publishSteps_, caption);
}

std::vector<QString> Registry::PublishStepCaptions() const
{
    // The captions come in the map's key order, not in the order they were registered.
    std::vector<QString> captions;
    for (const auto& [caption, write] : publishSteps_)
        captions.push_back(caption);
    return captions;
}

void Registry::AddStartupStep(StartupStep step, std::function<void()> run)
{
    // RunStartupSteps calls its entries unchecked, and calling an empty std::function throws
    // std::bad_function_call.
    if (run)
        startupSteps_.emplace(step, std::move(run));
}

void Registry::RunStartupSteps(StartupStep step) const
{
    // A multimap keeps the entries of one key in the order they were added.
    const auto [first, last] = startupSteps_.equal_range(step);
    for (auto it = first; it != last; ++it)
        it->second();
}

void Registry::SetUnattendedPublish(std::function<int()> run) { unattendedPublish_ = std::move(run); }

void Registry::Clear() { *this = Registry(); }

Registry& Features()
{
    static Registry r;
    return r;
}

} // namespace vrn_main
