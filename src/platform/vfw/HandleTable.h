// The objects behind the handles of one kind that are currently handed out. Looking a handle up
// here first lets a call with a stray or already released handle fail with an error result
// instead of touching freed memory. Not synchronised: callers hold their own lock.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>

namespace vfw {

template <class T>
class HandleTable {
  public:
    T* Add(std::shared_ptr<T> object) {
        T* handle = object.get();
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<T> Find(const T* handle) const {
        auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : found->second;
    }

    std::shared_ptr<T> Remove(const T* handle) {
        auto found = objects_.find(handle);
        if (found == objects_.end()) return nullptr;
        std::shared_ptr<T> object = std::move(found->second);
        objects_.erase(found);
        return object;
    }

    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& [handle, object] : objects_) visit(*object);
    }

  private:
    std::unordered_map<const T*, std::shared_ptr<T>> objects_;
};

}  // namespace vfw
