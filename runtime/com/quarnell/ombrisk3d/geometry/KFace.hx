package com.quarnell.ombrisk3d.geometry;

import haxe.ds.Vector;

/**
 * One triangle of a surface as KGeometrySurface.GetFace hands it out: a
 * copy of what the surface stores for it.
 */
class KFace {
	/** Indices of the corners in the vertex array of the resource. */
	public var a:Int;
	public var b:Int;
	public var c:Int;

	/** Bit k: the edge from corner k to corner k + 1 is drawn as a line. */
	public var edgeFlags:Int;

	/** Bit 0 (KGeometrySurface.SMOOTH_FACE): lit with the vertex normals. */
	public var shadingFlags:Int;

	/** u and v of corners a, b and c. */
	public var uv:Vector<Float>;

	/** The unit normal of the triangle. */
	public var normal:Vector<Float>;

	/** The normals at corners a, b and c, x, y and z each. */
	public var vertexNormals:Vector<Float>;

	public function new() {
		uv = new Vector<Float>(6);
		normal = new Vector<Float>(3);
		vertexNormals = new Vector<Float>(9);
	}

	/** Whether edge k (0, 1 or 2) is drawn. */
	public function EdgeVisible(k:Int):Bool {
		return (edgeFlags >> k) & 1 != 0;
	}
}
