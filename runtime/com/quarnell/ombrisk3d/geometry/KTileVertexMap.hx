package com.quarnell.ombrisk3d.geometry;

/**
 * The vertices of one tiled build: a key that names a grid vertex maps to
 * its vertex index; indices are handed out 0, 1, 2 ... in the order in
 * which the keys are first asked for.
 */
class KTileVertexMap {
	var m_indices = new haxe.ds.IntMap<Int>();

	/** The keys in the order of their indices. */
	public var keys(default, null):Array<Int> = [];

	public function new() {}

	public function GetVertexIndex(key:Int):Int {
		var index = m_indices.get(key);
		if (index == null) {
			index = keys.length;
			m_indices.set(key, index);
			keys.push(key);
		}
		return index;
	}

	public function GetCount():Int {
		return keys.length;
	}
}
