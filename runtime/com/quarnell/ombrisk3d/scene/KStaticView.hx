package com.quarnell.ombrisk3d.scene;

import com.quarnell.ombrisk3d.math.KFloat32;
import com.quarnell.ombrisk3d.math.KMatrix;

/**
 * The view a movie starts with when it does not start in a camera (record
 * 5): the editor's view that was active when the scene was published, in
 * perspective or orthographic, with its rotation (Euler angles in degrees,
 * turned as Rz x Ry x Rx), its pan offset and its scale.
 *
 * The view is built as the editor builds it: the model-view is
 * T(0, 0, -10) x rotation x T(offset) x S(zoom), and the projection is a
 * perspective of 30 degrees or the orthographic box from -aspect to aspect
 * and -1 to 1, both between the scene's near and far distances. The scale
 * of the record is the zoom in an orthographic view, and the zoom divided by
 * the field of view over 11 in perspective, so the zoom is scale x 30 / 11
 * there.
 */
class KStaticView {
	/** The field of view of the editor's perspective view, in degrees, and its factor fov / 11. */
	public static inline var FIELD_OF_VIEW = 30.0;
	public static var FOV_FACTOR(default, never):Float = KFloat32.Round(FIELD_OF_VIEW / 11.0);

	/** How far the editor's free views stand back from the point they turn about. */
	static inline var DISTANCE = 10.0;

	public var perspective:Bool = true;
	public var rotationX:Float = 0;
	public var rotationY:Float = 0;
	public var rotationZ:Float = 0;
	public var offsetX:Float = 0;
	public var offsetY:Float = 0;
	public var offsetZ:Float = 0;
	public var scale:Float = 1;

	public function new() {}

	/**
	 * The editor's first perspective view (turned by -80 degrees about x
	 * after -10 about z, zoom 1, no pan): the view of a scene whose stream
	 * names no start view, or a main camera it does not have.
	 */
	public static function EditorDefault():KStaticView {
		var v = new KStaticView();
		var angles = new KMatrix().RotateX(-80).RotateZ(-10).GetRotation();
		v.rotationX = angles[0];
		v.rotationY = angles[1];
		v.rotationZ = angles[2];
		v.scale = KFloat32.Round(1 / FOV_FACTOR);
		return v;
	}

	public function GetZoom():Float {
		return perspective ? KFloat32.Round(scale * FOV_FACTOR) : scale;
	}

	public function GetViewMatrix():KMatrix {
		var zoom = GetZoom();
		return new KMatrix().Translate(0, 0, -DISTANCE)
			.RotateEuler(rotationX, rotationY, rotationZ)
			.Translate(offsetX, offsetY, offsetZ)
			.Scale(zoom, zoom, zoom);
	}

	public function GetProjection(aspect:Float, near:Float, far:Float):KMatrix {
		if (perspective)
			return new KMatrix().Perspective(FIELD_OF_VIEW, aspect, near, far);
		return new KMatrix().Ortho(-aspect, aspect, -1, 1, near, far);
	}
}
