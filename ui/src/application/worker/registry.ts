// The handlers that an application registers through its context, by key.

export interface Disposable {
  dispose(): void;
}

// Registers the value under the key; disposing removes it only while it is still the one
// registered there.
export function register<K, V>(map: Map<K, V>, key: K, value: V): Disposable {
  map.set(key, value);
  return Object.freeze({
    dispose() {
      if (map.get(key) === value) map.delete(key);
    },
  });
}
