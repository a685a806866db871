// Listeners by event name, each held once per name.
export class ListenerSets<Listener> {
  private readonly sets = new Map<string, Set<Listener>>();

  // Adds the listener; the returned function removes it.
  add(name: string, listener: Listener): () => void {
    let set = this.sets.get(name);
    if (!set) {
      set = new Set();
      this.sets.set(name, set);
    }
    set.add(listener);
    return () => {
      const current = this.sets.get(name);
      if (!current) return;
      current.delete(listener);
      if (current.size === 0) this.sets.delete(name);
    };
  }

  // The listeners of the name in the order they were added, as they are now: a listener added
  // or removed while they are being called takes effect from the next call.
  of(name: string): Listener[] {
    return [...(this.sets.get(name) ?? [])];
  }

  clear(): void {
    this.sets.clear();
  }
}
