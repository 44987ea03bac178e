package com.quarnell.ombrisk3d.render;

/**
 * Vertices and triangles of one pass of a surface, in chunks that Stage3D
 * can take: at most MAX_VERTICES vertices and MAX_INDICES indices a chunk.
 *
 * A vertex is its row of floats. Vertices given the same key (a vertex of
 * the resource, say) whose rows are equal float for float are stored once
 * in a chunk and shared by the triangles that use them; a negative key
 * shares nothing. The triangles keep their order and the order of their
 * corners, so that drawing the chunks covers the same pixels with the same
 * values as drawing every corner on its own, while the player's vertex
 * program runs once for a shared vertex.
 *
 * Plain Haxe: the renderer uploads the chunks.
 */
class KIndexedChunks {
	public static inline var MAX_VERTICES = 65535;
	/** Stage3D's index buffers hold up to 524287 indices: whole triangles below that. */
	public static inline var MAX_INDICES = 524286;

	public var floats(default, null):Int;
	/** Each chunk's rows of floats, vertex after vertex. */
	public var vertices(default, null):Array<Array<Float>> = [];
	/** Each chunk's indices into its own vertices, three a triangle. */
	public var indices(default, null):Array<Array<Int>> = [];

	/** The row being written. */
	var m_row:Array<Float> = [];
	var m_vertexData:Array<Float> = null;
	var m_indexData:Array<Int> = null;
	var m_vertexCount = 0;
	/** The chunk's first vertex of each key, and for each vertex the next one of the same key (-1 ends). */
	var m_firstOfKey:Map<Int, Int> = null;
	var m_nextOfKey:Array<Int> = null;

	public function new(floats:Int) {
		this.floats = floats;
	}

	/** Makes room for a unit of up to `vertices` new vertices and `triangles` triangles, in a new chunk when this one is full. */
	public function Reserve(vertices:Int, triangles:Int):Void {
		if (m_vertexData != null && m_vertexCount + vertices <= MAX_VERTICES && m_indexData.length + 3 * triangles <= MAX_INDICES)
			return;
		m_vertexData = [];
		m_indexData = [];
		m_vertexCount = 0;
		m_firstOfKey = new Map();
		m_nextOfKey = [];
		this.vertices.push(m_vertexData);
		this.indices.push(m_indexData);
	}

	public inline function Put(x:Float):Void {
		m_row.push(x);
	}

	public inline function Put3(x:Float, y:Float, z:Float):Void {
		m_row.push(x);
		m_row.push(y);
		m_row.push(z);
	}

	/** Ends the row being written: the chunk's index of that vertex, an earlier one of the same key when their rows are equal. */
	public function EndVertex(key:Int):Int {
		if (m_row.length != floats)
			throw 'a vertex of ${m_row.length} floats among vertices of $floats';
		if (key >= 0) {
			var first = m_firstOfKey.get(key);
			var v:Int = first == null ? -1 : first;
			while (v >= 0) {
				if (RowEquals(v)) {
					m_row = [];
					return v;
				}
				v = m_nextOfKey[v];
			}
			m_nextOfKey.push(first == null ? -1 : first);
			m_firstOfKey.set(key, m_vertexCount);
		} else
			m_nextOfKey.push(-1);
		for (x in m_row)
			m_vertexData.push(x);
		m_row = [];
		return m_vertexCount++;
	}

	public inline function Triangle(a:Int, b:Int, c:Int):Void {
		m_indexData.push(a);
		m_indexData.push(b);
		m_indexData.push(c);
	}

	function RowEquals(v:Int):Bool {
		var at = v * floats;
		for (k in 0...floats) {
			var x = m_vertexData[at + k];
			var y = m_row[k];
			// 0 and -0 compare equal but are different floats.
			if (x != y || (x == 0 && 1 / x != 1 / y))
				return false;
		}
		return true;
	}

	/** Vertices of every chunk. */
	public function VertexCount():Int {
		var n = 0;
		for (v in vertices)
			n += Std.int(v.length / floats);
		return n;
	}
}
