package com.quarnell.ombrisk3d.interaction;

import com.quarnell.ombrisk3d.geometry.KGeometryInstance;
import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.scene.KScene;

/**
 * Finds the instance under a point of the view: the ray through the point,
 * from the near plane to the far plane of the scene's current view and
 * projection, against every instance the scene draws. An instance is hit
 * where the ray meets one of its triangles (from either side), or, with
 * its bounding-box flag, its mesh's bounding box. The nearest hit wins;
 * an instance in front hides the ones behind it whether or not it reacts
 * to the mouse.
 *
 * Every mesh is first tried against its bounding box, so that a miss costs
 * a box test. The boxes are kept per mesh.
 */
class KPicker {
	/** Rays that graze a triangle's plane closer than this are taken as missing it. */
	static inline var PARALLEL = 1e-12;

	var m_boxes = new haxe.ds.ObjectMap<KGeometryResource, Array<Float>>();

	public function new() {}

	/**
	 * The nearest instance at (x, y) in normalised view coordinates (-1 to 1,
	 * y up) of the scene as its last SetFrame left it, or null.
	 */
	public function Pick(scene:KScene, x:Float, y:Float):KPickHit {
		var inverse = Invert(scene.projection.Clone().Multiply(scene.view));
		if (inverse == null)
			return null;
		var near = Unproject(inverse, x, y, -1);
		var far = Unproject(inverse, x, y, 1);
		if (near == null || far == null)
			return null;
		var direction = [far[0] - near[0], far[1] - near[1], far[2] - near[2]];
		var best:KPickHit = null;
		for (instance in scene.instances) {
			var boxOnly = (instance.flags & KGeometryInstance.FLAG_BOUNDING_BOX_EVENTS) != 0;
			for (part in instance.parts) {
				var resource = part.resource;
				if (resource == null || resource.vertexCount == 0)
					continue;
				var toModel = Invert(part.matrix);
				if (toModel == null)
					continue;
				// The ray in the mesh's frame: the parameter along it stays that of the view's ray.
				var o = Carry(toModel, near, 1);
				var d = Carry(toModel, direction, 0);
				var box = BoxOf(resource);
				var limit = best == null ? 1.0 : best.distance;
				var t = HitBox(box, o, d, limit);
				if (t < 0)
					continue;
				if (!boxOnly)
					t = HitTriangles(resource, o, d, limit);
				if (t >= 0 && (best == null || t < best.distance))
					best = new KPickHit(instance, t);
			}
		}
		return best;
	}

	/** The smallest and largest x, y, z of the mesh's vertices. */
	function BoxOf(resource:KGeometryResource):Array<Float> {
		var box = m_boxes.get(resource);
		if (box != null && box.length == 6)
			return box;
		var p = resource.positions;
		box = [p[0], p[1], p[2], p[0], p[1], p[2]];
		for (v in 1...resource.vertexCount)
			for (k in 0...3) {
				var c = p[3 * v + k];
				if (c < box[k])
					box[k] = c;
				if (c > box[3 + k])
					box[3 + k] = c;
			}
		m_boxes.set(resource, box);
		return box;
	}

	/** Forgets the boxes (the meshes were built anew). */
	public function Clear():Void {
		m_boxes = new haxe.ds.ObjectMap();
	}

	/** Where on o + t d, t from 0 to `limit`, the ray enters the box; -1 when it misses it. */
	public static function HitBox(box:Array<Float>, o:Array<Float>, d:Array<Float>, limit:Float):Float {
		var enter = 0.0;
		var leave = limit;
		for (k in 0...3) {
			if (d[k] == 0) {
				if (o[k] < box[k] || o[k] > box[3 + k])
					return -1;
				continue;
			}
			var t1 = (box[k] - o[k]) / d[k];
			var t2 = (box[3 + k] - o[k]) / d[k];
			if (t1 > t2) {
				var swap = t1;
				t1 = t2;
				t2 = swap;
			}
			if (t1 > enter)
				enter = t1;
			if (t2 < leave)
				leave = t2;
			if (enter > leave)
				return -1;
		}
		return enter;
	}

	/** The nearest t from 0 to `limit` where o + t d meets a triangle of the mesh, from either side; -1 for none. */
	static function HitTriangles(resource:KGeometryResource, o:Array<Float>, d:Array<Float>, limit:Float):Float {
		var p = resource.positions;
		var best = -1.0;
		for (surface in resource.surfaces) {
			var corners = surface.corners;
			for (f in 0...surface.faceCount) {
				var a = 3 * corners[3 * f];
				var b = 3 * corners[3 * f + 1];
				var c = 3 * corners[3 * f + 2];
				var t = HitTriangle(p[a], p[a + 1], p[a + 2], p[b], p[b + 1], p[b + 2], p[c], p[c + 1], p[c + 2], o, d);
				if (t >= 0 && t <= limit && (best < 0 || t < best))
					best = t;
			}
		}
		return best;
	}

	/** Where o + t d (t >= 0) meets the triangle abc, from either side (Moeller and Trumbore); -1 for a miss. */
	public static function HitTriangle(ax:Float, ay:Float, az:Float, bx:Float, by:Float, bz:Float, cx:Float, cy:Float, cz:Float,
			o:Array<Float>, d:Array<Float>):Float {
		var e1x = bx - ax, e1y = by - ay, e1z = bz - az;
		var e2x = cx - ax, e2y = cy - ay, e2z = cz - az;
		var px = d[1] * e2z - d[2] * e2y;
		var py = d[2] * e2x - d[0] * e2z;
		var pz = d[0] * e2y - d[1] * e2x;
		var det = e1x * px + e1y * py + e1z * pz;
		if (Math.abs(det) < PARALLEL)
			return -1;
		var f = 1.0 / det;
		var sx = o[0] - ax, sy = o[1] - ay, sz = o[2] - az;
		var u = f * (sx * px + sy * py + sz * pz);
		if (u < 0 || u > 1)
			return -1;
		var qx = sy * e1z - sz * e1y;
		var qy = sz * e1x - sx * e1z;
		var qz = sx * e1y - sy * e1x;
		var v = f * (d[0] * qx + d[1] * qy + d[2] * qz);
		if (v < 0 || u + v > 1)
			return -1;
		var t = f * (e2x * qx + e2y * qy + e2z * qz);
		return t < 0 ? -1 : t;
	}

	/** The point (w 1) or direction (w 0) v carried by m, without a division. */
	static function Carry(m:KMatrix, v:Array<Float>, w:Float):Array<Float> {
		var e = m.e;
		return [for (r in 0...3) e[r] * v[0] + e[4 + r] * v[1] + e[8 + r] * v[2] + e[12 + r] * w];
	}

	/** The point of clip space (x, y, z, 1) taken back through `inverse`; null at infinity. */
	static function Unproject(inverse:KMatrix, x:Float, y:Float, z:Float):Array<Float> {
		var e = inverse.e;
		var w = e[3] * x + e[7] * y + e[11] * z + e[15];
		if (Math.abs(w) < 1e-300)
			return null;
		return [for (r in 0...3) (e[r] * x + e[4 + r] * y + e[8 + r] * z + e[12 + r]) / w];
	}

	/** The inverse of m, or null when m has none. */
	public static function Invert(m:KMatrix):KMatrix {
		var a = m.e;
		var inv = new KMatrix();
		var r = inv.e;
		r[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
		r[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
		r[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
		r[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
		r[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
		r[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
		r[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
		r[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
		r[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
		r[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
		r[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
		r[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
		r[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
		r[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
		r[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
		r[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
		var det = a[0] * r[0] + a[1] * r[4] + a[2] * r[8] + a[3] * r[12];
		if (det == 0 || !Math.isFinite(det))
			return null;
		var f = 1.0 / det;
		for (i in 0...16)
			r[i] *= f;
		return inv;
	}
}
